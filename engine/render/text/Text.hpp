#pragma once
// A text in the 3D scene: a mesh of one quad per glyph in its node's XY plane, read from +Z, drawn
// with a TextMaterial from its font's distance-field atlas. `fontSize` is the em size in scene
// units. The block is centred on the node's origin both ways; lines break at '\n' and are centred
// each; kerning is applied where the font gives it.
//
// The layout is redone only when the string or the size changes: a text set every frame to the
// same string costs a comparison.
//
//   auto label = std::make_shared<render::Text>(font);
//   label->setText("hunger: 0.120");
//   label->textMaterial().color = hexColor(0xffa500);
#include "engine/render/scene/Mesh.hpp"
#include "engine/render/text/SdfFont.hpp"
#include "engine/render/text/TextMaterial.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace render {

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

class Text : public Mesh {
public:
    explicit Text(std::shared_ptr<SdfFont> font, std::string_view text = {}, float fontSize = 1);

    void setText(std::string_view text);
    const std::string& text() const { return text_; }
    void setFontSize(float size);
    float fontSize() const { return fontSize_; }
    TextMaterial& textMaterial() { return *material_; }
    const TextMaterial& textMaterial() const { return *material_; }
    const std::shared_ptr<SdfFont>& font() const { return font_; }

    // The laid-out block (widest line's advance by the lines' height), in scene units.
    glm::vec2 blockSize() const { return blockSize_; }
    // How many times the text was laid out.
    std::uint64_t layouts() const { return layouts_; }

private:
    void layout();

    std::shared_ptr<SdfFont> font_;
    std::shared_ptr<TextMaterial> material_;
    std::string text_;
    float fontSize_;
    glm::vec2 blockSize_{0.0f};
    std::uint64_t layouts_ = 0;
};

} // namespace render
