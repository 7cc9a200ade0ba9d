// Text layout and the glyph atlas, without drawing.
#include "engine/render/text/Text.hpp"
#include "tests/engine/render/TextFont.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace render;

// Bytes that form no valid character are replaced one by one, and decoding resumes at the very
// next byte. So a cut-off pair gives two U+FFFD, and an encoded surrogate, three bytes long, gives
// three.
TEST(Utf8Test, DecodesCharactersAndReplacesMalformedBytes) {
    struct Case { const char* name; std::string in; std::u32string out; };
    const Case cases[] = {
        {"ascii", "Ab1", U"Ab1"},
        {"two bytes", "\xc3\xa9", U"\u00e9"},
        {"three bytes", "\xe2\x82\xac", U"\u20ac"},
        {"four bytes", "\xf0\x9f\x98\x80", U"\U0001F600"},
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"cut short", "\xe2\x82", U"\uFFFD\uFFFD"},
        {"overlong slash", "\xc0\xaf", U"\uFFFD\uFFFD"},
        {"surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.name;
}

TEST(SdfFontTest, BytesThatAreNoFontGiveNoFont) {
    EXPECT_EQ(SdfFont::load(std::make_shared<const std::vector<std::uint8_t>>(100, std::uint8_t(7)), "junk"), nullptr);
    EXPECT_EQ(SdfFont::load(std::make_shared<const std::vector<std::uint8_t>>(), "empty"), nullptr);
}

TEST(SdfFontTest, GlyphsAreRenderedOnceAndBlanksHaveNoQuad) {
    auto font = testsupport::dejaVuSans();
    ASSERT_NE(font, nullptr);
    // Read before the first glyph() call, since glyphs are rendered into the atlas on demand and
    // each rendering must raise the version.
    const auto version = font->atlas()->version();
    const SdfGlyph& a = font->glyph(U'A');
    EXPECT_TRUE(a.drawn);
    EXPECT_GT(font->atlas()->version(), version);
    const auto after = font->atlas()->version();
    font->glyph(U'A');
    EXPECT_EQ(font->atlas()->version(), after) << "a second use renders nothing";
    EXPECT_FALSE(font->glyph(U' ').drawn);
    // A blank has no quad but must still move the pen, or words would run together.
    EXPECT_GT(font->glyph(U' ').advance, 0.2f);
    // The field reaches `spread` texels beyond the outline: the quad is larger than the ink.
    EXPECT_LT(a.min.x, 0.0f);
    // The spread of 4 texels is added above and below at 48 texels to the em: 0.729 + 8 / 48 is
    // about 0.896 em.
    EXPECT_NEAR(a.max.y - a.min.y, 0.729f + 2 * 4 / 48.0f, 0.03f);  // cap height 0.729 em
}

TEST(SdfFontTest, AFullAtlasGrowsDownwardsKeepingPlacedGlyphs) {
    auto font = testsupport::dejaVuSans({.emPixels = 24, .spread = 2, .atlasWidth = 64, .maxAtlasHeight = 128});
    ASSERT_NE(font, nullptr);
    // Copied, so the uv rectangle compared later is the one from the first placement.
    const SdfGlyph first = font->glyph(U'W');
    // Glyph uvs count texels here, not fractions of the atlas, so growth leaves them valid. The
    // description is fetched anew on each call because growing changes its height and pixels.
    const auto texel = [&](glm::vec2 uv) {
        const TextureDesc& d = font->atlas()->desc();
        return d.rgba[(std::size_t(uv.y) * std::size_t(d.width) + std::size_t(uv.x)) * 4];
    };
    const glm::vec2 middle = (first.uvMin + first.uvMax) * 0.5f;
    const auto before = texel(middle);
    EXPECT_EQ(font->atlas()->desc().height, 64);
    // Twenty-six more glyphs overflow the first 64 rows and use up the 128 allowed, which leaves
    // no room for the Z below.
    for (char32_t c = U'a'; c <= U'z'; ++c) font->glyph(c);
    EXPECT_EQ(font->atlas()->desc().height, 128);
    EXPECT_EQ(texel(middle), before);
    EXPECT_FALSE(font->glyph(U'Z').drawn) << "beyond the largest atlas a glyph stays blank";
}

TEST(TextLayoutTest, BlocksAreCentredKernedAndRelaidOutOnlyOnChange) {
    auto font = testsupport::dejaVuSans();
    ASSERT_NE(font, nullptr);
    // Without kerning pairs in the font, the AV comparison further down would prove nothing.
    ASSERT_TRUE(font->hasKerning());
    struct Case { std::string text; float size; };
    const Case cases[] = {{"AV", 1}, {"hunger: 0.120", 0.25f}, {"two\nlines here", 2}, {"VELLORIAN", 5.8f}};
    for (const auto& c : cases) {
        Text text(font, c.text, c.size);
        const Box3& box = text.geometry->boundingBox();
        // The box surrounds the glyph quads while centring goes by the laid-out block, so the
        // tolerances are shares of the font size.
        EXPECT_NEAR(box.center().x, 0, 0.06f * c.size) << c.text;
        EXPECT_NEAR(box.center().y, 0, 0.1f * c.size) << c.text;
        // Block height follows the line count, not the ink: one newline at size 2 gives 2 *
        // lineHeight * 2.
        const auto lines = float(std::count(c.text.begin(), c.text.end(), '\n') + 1);
        EXPECT_FLOAT_EQ(text.blockSize().y, lines * font->lineHeight() * c.size) << c.text;
    }
    Text a(font, "A"), v(font, "V"), av(font, "AV");
    EXPECT_LT(av.blockSize().x, a.blockSize().x + v.blockSize().x - 0.05f) << "the font's kerning pulls V under A";

    Text t(font, "x", 1);
    // Setting an equal string or size must leave this counter alone; a real change raises it by
    // exactly one.
    const auto laidOut = t.layouts();
    t.setText("x");
    t.setFontSize(1);
    EXPECT_EQ(t.layouts(), laidOut);
    const float narrow = t.blockSize().x;
    t.setText("xxx");
    EXPECT_EQ(t.layouts(), laidOut + 1);
    EXPECT_NEAR(t.blockSize().x, 3 * narrow, 1e-4f);
    t.setText("");
    EXPECT_TRUE(t.geometry->positions.empty());
}

TEST(SdfFontTest, AnOutlineWithASmallSelfLoopHasNoHoleInItsField) {
    // GFS Neohellenic's "L" doubles back on itself inside its stem: every row of the stem's field
    // (the upper half of the glyph, above the foot and its serif) must be one run of inside texels.
    std::ifstream in(VELLORIAN_TEST_TITLE_FONT, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto font = SdfFont::load(bytes, "GFS Neohellenic");
    ASSERT_NE(font, nullptr);
    const SdfGlyph& l = font->glyph(U'L');
    ASSERT_TRUE(l.drawn);
    // Taken after glyph() has rendered the L, so the description already holds its texels.
    const TextureDesc& d = font->atlas()->desc();
    for (int y = int(l.uvMin.y); y < int((l.uvMin.y + l.uvMax.y) / 2); ++y) {
        int runs = 0;
        bool inside = false;
        for (int x = int(l.uvMin.x); x < int(l.uvMax.x); ++x) {
            const bool now = d.rgba[(std::size_t(y) * std::size_t(d.width) + std::size_t(x)) * 4] >= 128;
            // Counts steps from outside to inside: a row reading out, in, in, out has one run,
            // while in, out, in has two, which is a hole.
            runs += now && !inside ? 1 : 0;
            inside = now;
        }
        // Zero runs are allowed because the quad's top rows lie in the spread margin above the
        // outline.
        EXPECT_LE(runs, 1) << "row " << y - int(l.uvMin.y);
    }
}
