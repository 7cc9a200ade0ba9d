#pragma once
// The material of signed-distance-field text: unlit, its colour shown wherever the glyph atlas says
// "inside", with an edge one screen pixel wide whatever the text's size on screen. Text is seen from
// both sides and blended over what lies behind; it tests depth but writes none, so the transparent
// space between glyphs never hides a thing drawn after it. Turn `depthTest` off (and raise the
// mesh's renderOrder) for text that must stay readable over everything.
#include "engine/render/scene/Material.hpp"

namespace render {

class TextMaterial : public Material {
public:
    TextMaterial() {
        side = Side::Double;
        transparent = true;
        depthWrite = false;
    }
    MaterialKind kind() const override { return MaterialKind::Custom; }
    const ProgramFamily* programFamily() const override;
    glm::vec3 color{1.0f};  // linear
    // Texels of the atlas hold the distance to the nearest outline, 0.5 on it, rising inwards, and
    // reaching 0 and 1 at `spread` texels outside and inside.
    std::shared_ptr<Texture> atlas;
    float spread = 4;
};

} // namespace render
