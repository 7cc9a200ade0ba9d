/*
 * Turns UTF-8 text into a mesh of one textured quad per drawn glyph, centred on the origin. The
 * constructor and the setters that see a change call layout(), which rebuilds the whole geometry.
 * It decodes the text, splits it into lines, measures each line and then places the quads.
 * Measuring and placing work in em units, with fontSize_ applied to the final positions and block
 * size. Asking the font for a glyph may also render it into the shared atlas.
 */
#include "engine/render/text/Text.hpp"

#include <algorithm>
#include <vector>

namespace render {

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte's high bits give the number of continuation bytes, -1 for a byte that
        // cannot start a character. For E2 82 AC that is 2: cp starts as 0x2, becomes 0x82, then
        // 0x20AC.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        bool ok = extra >= 0 && i + std::size_t(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + std::size_t(k)] & 0xc0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + std::size_t(k)] & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no characters.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum 0x80, and is rejected. Testing ok first
        // also keeps an extra of -1 from indexing the table.
        if (ok && (cp < kMinimum[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) ok = false;
        out.push_back(ok ? cp : U'\uFFFD');
        // A bad sequence skips just its first byte, so C3 41 gives U+FFFD and then "A" instead of
        // swallowing the letter.
        i += ok ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

Text::Text(std::shared_ptr<SdfFont> font, std::string_view text, float fontSize)
    : font_(std::move(font)), material_(std::make_shared<TextMaterial>()), text_(text), fontSize_(fontSize) {
    geometry = std::make_shared<Geometry>();
    Mesh::material = material_;
    if (font_) {
        material_->atlas = font_->atlas();
        material_->spread = font_->spread();
    }
    layout();
}

void Text::setText(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void Text::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    layout();
}

void Text::layout() {
    ++layouts_;
    Geometry& g = *geometry;
    g.positions.clear();
    g.uvs.clear();
    g.indices.clear();
    blockSize_ = {0, 0};
    if (!font_) {
        // Without a font the emptied geometry is still marked, so a change of version is seen.
        g.markChanged();
        return;
    }
    SdfFont& font = *font_;
    const std::u32string chars = decodeUtf8(text_);
    // Lines of (start, end) in `chars`, then each line's advance, for centring.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    // Running one past the end closes the last line. "a\n" gives (0, 1) and an empty (2, 2); empty
    // text gives one empty line, so the block still has a line's height.
    for (std::size_t i = 0; i <= chars.size(); ++i)
        if (i == chars.size() || chars[i] == U'\n') {
            lines.emplace_back(start, i);
            start = i + 1;
        }
    // Must advance the pen exactly as the placing loop below does, or lines would sit off centre.
    auto advanceOf = [&](std::size_t from, std::size_t to) {
        float pen = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (i > from) pen += font.kerning(chars[i - 1], chars[i]);
            pen += font.glyph(chars[i]).advance;
        }
        return pen;
    };
    std::vector<float> widths;
    float widest = 0;
    for (const auto& [a, b] : lines) {
        widths.push_back(advanceOf(a, b));
        widest = std::max(widest, widths.back());
    }
    // Each line box is lineHeight tall with the font's ascender-to-descender span in its middle;
    // the block of all lines is centred on the origin.
    const float lineHeight = font.lineHeight();
    const float blockHeight = lineHeight * float(lines.size());
    const float inset = (lineHeight - (font.ascender() - font.descender())) / 2;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto [a, b] = lines[l];
        // With ascender 0.8, descender -0.2 and line height 1.2, inset is 0.1 and a single line's
        // baseline is 0.6 - 0.1 - 0.8 = -0.3. Its span then runs from -0.5 to 0.5.
        const float baseline = blockHeight / 2 - float(l) * lineHeight - inset - font.ascender();
        float pen = -widths[l] / 2;
        for (std::size_t i = a; i < b; ++i) {
            if (i > a) pen += font.kerning(chars[i - 1], chars[i]);
            const SdfGlyph& q = font.glyph(chars[i]);
            // Blanks add no quad but still move the pen. Texture coordinates stay in atlas texels,
            // so quads already laid out remain valid when the atlas grows taller.
            if (q.drawn) {
                const auto base = std::uint32_t(g.positions.size());
                const glm::vec2 lo = (glm::vec2(pen, baseline) + q.min) * fontSize_;
                const glm::vec2 hi = (glm::vec2(pen, baseline) + q.max) * fontSize_;
                g.positions.insert(g.positions.end(), {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}});
                // Atlas rows run downwards: the quad's bottom edge samples the glyph's last row.
                g.uvs.insert(g.uvs.end(), {{q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMin.x, q.uvMin.y}});
                // Two triangles share the diagonal from lower left to upper right, both
                // counter-clockwise seen from +Z.
                g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
            pen += q.advance;
        }
    }
    blockSize_ = glm::vec2(widest, blockHeight) * fontSize_;
    g.markChanged();
}

} // namespace render
