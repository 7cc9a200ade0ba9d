#pragma once
// GLSL sources of the renderer's materials and passes.
#include <string>

namespace render::gl {

struct LightCounts {
    int directional = 0;  // the first `shadows` of them cast shadows
    int shadows = 0;
    int point = 0;
    int hemisphere = 0;
    bool operator==(const LightCounts&) const = default;
};

struct StandardVariant {
    LightCounts lights;
    bool map = false, normalMap = false, aoMap = false, emissiveMap = false, aoInNormalAlpha = false;
    bool flatShading = false, doubleSided = false, backSide = false, vertexColors = false;
    std::string hookDeclarations, hookDiffuse, hookNormal;
};

struct OutputVariant {
    bool toneMapping = true;  // ACES filmic
    bool srgb = true;         // encode for the screen
};

std::string standardVertex(const StandardVariant& v);
std::string standardFragment(const StandardVariant& v, const OutputVariant& out);
std::string basicVertex();
std::string basicFragment(bool map, bool vertexColors, const OutputVariant& out);
std::string skyVertex();
std::string skyFragment(const OutputVariant& out);
std::string depthVertex();
std::string depthFragment();
// A triangle covering the screen; passes vUv in 0..1.
std::string fullscreenVertex();
// The GLSL colour-management functions (ACES, sRGB encode) for post passes.
std::string outputFunctions();

} // namespace render::gl
