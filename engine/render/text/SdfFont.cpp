#include "engine/render/text/SdfFont.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>

namespace render {

namespace {

constexpr int kPadding = 1;  // texels between glyphs, so bilinear sampling never reads a neighbour

// One FreeType library for the game thread: the fonts are made and used there only. Every face
// holds it, so a font kept in a static that outlives this one never meets a finished library.
struct Library {
    FT_Library lib = nullptr;
    Library() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

const std::shared_ptr<Library>& library() {
    static const std::shared_ptr<Library> instance = std::make_shared<Library>();
    return instance;
}

} // namespace

struct SdfFont::Face {
    std::shared_ptr<Library> library;  // destroyed after the face
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // FreeType reads them for the face's life
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

std::shared_ptr<SdfFont> SdfFont::load(std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string& name,
                                       const SdfFontDesc& desc) {
    const std::shared_ptr<Library>& lib = library();
    if (!lib->lib) {
        spdlog::error("Font {}: FreeType could not start", name);
        return nullptr;
    }
    if (!bytes || bytes->empty()) {
        spdlog::error("Font {}: no data", name);
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->library = lib;
    face->bytes = std::move(bytes);
    if (const FT_Error e = FT_New_Memory_Face(lib->lib, face->bytes->data(), FT_Long(face->bytes->size()), 0, &face->face); e != 0) {
        face->face = nullptr;
        spdlog::error("Font {}: not a font FreeType can read (error {})", name, int(e));
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face->face) || FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(desc.emPixels)) != 0) {
        spdlog::error("Font {}: has no scalable outlines", name);
        return nullptr;
    }
    return std::shared_ptr<SdfFont>(new SdfFont(std::move(face), name, desc));
}

SdfFont::SdfFont(std::unique_ptr<Face> face, std::string name, const SdfFontDesc& desc)
    : face_(std::move(face)), name_(std::move(name)), desc_(desc) {
    const FT_Face f = face_->face;
    const float unitsPerEm = float(f->units_per_EM);
    ascender_ = float(f->ascender) / unitsPerEm;
    descender_ = float(f->descender) / unitsPerEm;
    lineHeight_ = float(f->height) / unitsPerEm;
    TextureDesc t;
    t.width = desc_.atlasWidth;
    t.height = std::min(desc_.atlasWidth, desc_.maxAtlasHeight);
    t.rgba.assign(std::size_t(t.width) * std::size_t(t.height) * 4, 0);
    t.flipY = false;  // texel rows counted from the top, as glyph bitmaps are
    t.minFilter = Filter::Linear;
    t.magFilter = Filter::Linear;
    atlas_ = std::make_shared<Texture>(std::move(t));
}

SdfFont::~SdfFont() = default;

const SdfGlyph& SdfFont::glyph(char32_t codepoint) {
    const std::uint32_t index = FT_Get_Char_Index(face_->face, FT_ULong(codepoint));
    auto it = glyphs_.find(index);
    if (it != glyphs_.end()) return it->second;
    return glyphs_.emplace(index, render(index)).first->second;
}

bool SdfFont::hasKerning() const { return FT_HAS_KERNING(face_->face); }

float SdfFont::kerning(char32_t left, char32_t right) const {
    const FT_Face f = face_->face;
    if (!FT_HAS_KERNING(f)) return 0;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(f, FT_Get_Char_Index(f, FT_ULong(left)), FT_Get_Char_Index(f, FT_ULong(right)), FT_KERNING_UNSCALED, &k) != 0)
        return 0;
    return float(k.x) / float(f->units_per_EM);
}

SdfGlyph SdfFont::render(std::uint32_t index) {
    SdfGlyph g;
    const FT_Face f = face_->face;
    // Unhinted outlines: the field is scaled far beyond the size it is rendered at.
    if (FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        spdlog::warn("Font {}: glyph {} does not load", name_, index);
        return g;
    }
    const float em = float(desc_.emPixels);
    g.advance = float(f->glyph->advance.x) / 64.0f / em;
    if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE || f->glyph->outline.n_contours == 0) return g;
    // The field is made from the rasterised glyph (FreeType's bitmap SDF renderer), not from the
    // outline: the rasteriser's fill rule settles inside and outside, where the outline renderer
    // takes the sign of the nearest edge and punches holes at small self-loops of an outline
    // (the stem of the title font's "L" has one).
    FT_Int spread = desc_.spread;
    FT_Property_Set(face_->library->lib, "bsdf", "spread", &spread);
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0 || FT_Render_Glyph(f->glyph, FT_RENDER_MODE_SDF) != 0) {
        spdlog::warn("Font {}: glyph {} has no distance field", name_, index);
        return g;
    }
    const FT_Bitmap& b = f->glyph->bitmap;
    const int w = int(b.width), h = int(b.rows);
    if (w == 0 || h == 0) return g;
    int x = 0, y = 0;
    if (!place(w, h, x, y)) return g;
    TextureDesc& t = atlas_->edit();
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* src = b.buffer + std::ptrdiff_t(row) * b.pitch;
        std::uint8_t* dst = t.rgba.data() + (std::size_t(y + row) * std::size_t(t.width) + std::size_t(x)) * 4;
        for (int col = 0; col < w; ++col, dst += 4) {
            dst[0] = dst[1] = dst[2] = src[col];
            dst[3] = 255;
        }
    }
    const float left = float(f->glyph->bitmap_left), top = float(f->glyph->bitmap_top);
    g.min = {left / em, (top - float(h)) / em};
    g.max = {(left + float(w)) / em, top / em};
    g.uvMin = {float(x), float(y)};
    g.uvMax = {float(x + w), float(y + h)};
    g.drawn = true;
    return g;
}

// Shelf packing: left to right along a shelf as tall as its tallest glyph, then a new shelf below.
// A full atlas doubles its height; texel coordinates of the glyphs already placed stay valid.
bool SdfFont::place(int w, int h, int& x, int& y) {
    TextureDesc& t = atlas_->edit();
    if (w + kPadding > t.width) return false;
    if (shelfX_ + w + kPadding > t.width) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    while (shelfY_ + h + kPadding > t.height) {
        if (t.height * 2 > desc_.maxAtlasHeight) {
            if (!fullLogged_) spdlog::error("Font {}: glyph atlas full at {}x{}; further glyphs are blank", name_, t.width, t.height);
            fullLogged_ = true;
            return false;
        }
        t.height *= 2;
        t.rgba.resize(std::size_t(t.width) * std::size_t(t.height) * 4, 0);
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + kPadding);
    return true;
}

} // namespace render
