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
    bool instancing = false;  // per-copy transform and colour attributes (InstancedMesh)
    std::string hookDeclarations, hookDiffuse, hookNormal;
};

struct OutputVariant {
    bool toneMapping = true;  // ACES filmic
    bool srgb = true;         // encode for the screen
};

std::string standardVertex(const StandardVariant& v);
std::string standardFragment(const StandardVariant& v, const OutputVariant& out);
// `vertexColors`: the geometry's colours; with `instancing`, the fragment shader must take the
// vertex colour (basicFragment with vertexColors), which then carries the copy's colour.
std::string basicVertex(bool instancing = false, bool vertexColors = true);
std::string basicFragment(bool map, bool vertexColors, const OutputVariant& out);
std::string skyVertex();
std::string skyFragment(const OutputVariant& out);
std::string depthVertex(bool instancing = false);
std::string depthFragment();
// The attribute locations of the per-copy data: a matrix (four columns from kInstanceMatrixLocation)
// and a colour.
inline constexpr unsigned kInstanceMatrixLocation = 4;
inline constexpr unsigned kInstanceColorLocation = 8;
// A triangle covering the screen; passes vUv in 0..1.
std::string fullscreenVertex();
// The GLSL colour-management functions (ACES, sRGB encode) for post passes.
std::string outputFunctions();

} // namespace render::gl
