#pragma once
// A TrueType or OpenType font turned into signed-distance-field glyphs by FreeType's own SDF
// renderer, packed into one atlas texture that grows as new characters are asked for. A glyph is
// rendered once, the first time any text uses it; texts that share a font share its atlas.
//
//   auto font = SdfFont::load(bytes, "label");        // null (and logged) for bytes that are no font
//   const SdfGlyph& g = font->glyph(U'A');
//
// Game thread only: the atlas is a scene texture the renderer uploads when it changed.
#include "engine/render/textures/Texture.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace render {

struct SdfFontDesc {
    int emPixels = 48;      // the size glyphs are rendered at in the atlas
    int spread = 4;         // distance range, in atlas texels, on each side of the outline
    int atlasWidth = 512;
    int maxAtlasHeight = 4096;  // the atlas doubles its height up to this, then new glyphs stay blank
};

// One glyph, in em units (the font size is 1), y up from the baseline, x from the pen.
struct SdfGlyph {
    glm::vec2 min{0.0f}, max{0.0f};      // the quad that covers the glyph's field
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // its atlas texels, counted from the top-left corner
    float advance = 0;
    bool drawn = false;                  // blanks (space) and glyphs that did not fit have no quad
};

class SdfFont {
public:
    static std::shared_ptr<SdfFont> load(std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string& name,
                                         const SdfFontDesc& desc = {});
    ~SdfFont();
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

    const std::string& name() const { return name_; }
    // Renders the glyph into the atlas on first use; characters the font lacks take its
    // missing-glyph shape.
    const SdfGlyph& glyph(char32_t codepoint);
    // The kerning the font gives between two characters, in em (0 where it gives none).
    float kerning(char32_t left, char32_t right) const;
    bool hasKerning() const;
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }  // negative, below the baseline
    float lineHeight() const { return lineHeight_; }
    float spread() const { return float(desc_.spread); }
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    std::size_t glyphsRendered() const { return glyphs_.size(); }

private:
    struct Face;
    SdfFont(std::unique_ptr<Face> face, std::string name, const SdfFontDesc& desc);
    SdfGlyph render(std::uint32_t index);
    bool place(int w, int h, int& x, int& y);

    std::unique_ptr<Face> face_;
    std::string name_;
    SdfFontDesc desc_;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    std::shared_ptr<Texture> atlas_;
    std::unordered_map<std::uint32_t, SdfGlyph> glyphs_;  // by glyph index
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool fullLogged_ = false;
};

} // namespace render
