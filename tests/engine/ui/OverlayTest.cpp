/*
 * Checks the overlay's font handling, text wrapping and the button widget without a window. Font
 * tests count atlas rebuilds, because a rebuild must follow a change of density or height but not
 * an ordinary frame. The text and button tests draw inside frames run by the headless helper,
 * since both need a live overlay and ImGui context.
 */
#include "engine/ui/Overlay.hpp"
#include "engine/ui/TextBlock.hpp"
#include "engine/ui/Widgets.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"

#include "tests/support/HeadlessUi.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
// The interface font as Debian ships it; the game takes the same font from its asset table.
std::vector<std::uint8_t> systemFont() {
    const char* path = "/usr/share/fonts/opentype/neohellenic/GFSNeohellenic.otf";
    // A file that cannot be opened gives an empty vector, which the caller turns into a skipped
    // test.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
} // namespace

TEST(Overlay, FontsAreRasterisedAtTheDisplayDensityAndDrawnAtLogicalSize) {
    auto font = systemFont();
    if (font.empty()) GTEST_SKIP() << "fonts-gfs-neohellenic is not installed";
    ui::Overlay overlay({.fontData = font, .fontSizes = {16, 32}, .fontSizesVh = {4}, .headlessWidth = 1280,
                         .headlessHeight = 720});
    // Taken after construction, so that the first build does not count.
    const std::size_t builds = overlay.fontRebuilds();
    float widthAtOne = 0;
    for (float ratio : {1.0f, 1.5f, 2.0f}) {
        overlay.setHeadlessSize(1280, 720, ratio);
        overlay.beginFrame();
        ImFont* f = overlay.font(16);
        // At a ratio of 1.5 the font is rasterised at 24 px and scaled by 16/24, which brings it
        // back to 16.
        EXPECT_FLOAT_EQ(f->FontSize, 16 * ratio);
        EXPECT_FLOAT_EQ(f->FontSize * f->Scale, 16) << "layout stays in logical pixels";
        // The same text measures the same at every density: the interface keeps its proportions.
        const ui::TextBlock t(f, {.size = 16, .lineHeight = 24}, "Press Any Key", 0);
        if (ratio == 1) widthAtOne = t.width();
        // Advances are whole device pixels, so a line may differ by under a pixel per glyph.
        EXPECT_NEAR(t.width(), widthAtOne, 13 * 0.5f) << "at " << ratio;
        overlay.endFrame();
    }
    // The first pass keeps the density the overlay started with; only 1.5 and 2 cost a rebuild.
    EXPECT_EQ(overlay.fontRebuilds(), builds + 2);
}

TEST(Overlay, WindowSizedFontsAreRebuiltWhenTheHeightChanges) {
    ui::Overlay overlay({.fontSizes = {16}, .fontSizesVh = {4}, .headlessWidth = 1280, .headlessHeight = 720});
    const std::size_t builds = overlay.fontRebuilds();
    overlay.beginFrame();
    overlay.endFrame();
    EXPECT_EQ(overlay.fontRebuilds(), builds);
    // 4% of 720 is 28.8; the tolerance leaves room for rounding to a whole pixel size.
    EXPECT_NEAR(overlay.fontVh(4)->FontSize, 29, 0.5);
    overlay.setHeadlessSize(1920, 1080);
    overlay.beginFrame();
    overlay.endFrame();
    EXPECT_EQ(overlay.fontRebuilds(), builds + 1);
    EXPECT_NEAR(overlay.fontVh(4)->FontSize, 43, 0.5);
    // Both follow the new size: 16% of 1080 and 96% of 1920.
    EXPECT_FLOAT_EQ(overlay.vh(16), 172.8f);
    EXPECT_FLOAT_EQ(overlay.vw(96), 1843.2f);
}

TEST(TextBlock, WrapsAtWordsCentresAndKeepsUnderlinedRunsApart) {
    testing_ui::HeadlessUi ui;
    ui.frame([] {
        ImFont* f = ui::Overlay::current().font(16);
        const ui::TextBlock one(f, {.size = 16, .lineHeight = 24}, "to", 0);
        EXPECT_EQ(one.lineCount(), 1u);
        EXPECT_FLOAT_EQ(one.height(), 24);
        // The wrap width is a multiple of a measured word, so the test does not depend on the
        // metrics of one font.
        const float word = one.width();
        const ui::TextBlock wrapped(f, {.size = 16, .lineHeight = 24, .align = ui::Align::Centre},
                                    {{"responsibility for "}, {"any", true}, {" health problems."}}, word * 12);
        EXPECT_GT(wrapped.lineCount(), 1u);
        std::string all;
        // The bar marks each line end, so a wrap between "any" and "health" is not mistaken for a
        // lost space.
        for (std::size_t i = 0; i < wrapped.lineCount(); ++i) all += wrapped.lineText(i) + "|";
        EXPECT_NE(all.find("any"), std::string::npos);
        EXPECT_EQ(all.find("anyhealth"), std::string::npos) << "the space after the underlined word is kept";
        EXPECT_LE(wrapped.width(), word * 12);
    });
}

TEST(Widgets, ButtonReportsAClickAndFadesOnHover) {
    // This clock moves only through advance, so the frames drawn in between take no time.
    core::ManualClock clock;
    core::EventLoop loop(clock);
    testing_ui::HeadlessUi ui;
    ui::HoverFade fade(0.5f, 1.0f);
    int clicks = 0;
    const ui::Rect r{100, 100, 200, 60};
    auto draw = [&] {
        if (ui::button("##b", r, "Play", {}, fade)) ++clicks;
    };
    // Outside the button, which spans 100 to 300 across and 100 to 160 down, so the fade rests at
    // its lower value.
    ui.pointer(10, 10);
    ui.frame(draw);
    EXPECT_FLOAT_EQ(fade.update(false, clock.nowMs()), 0.5f);
    ui.click(150, 130, draw);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
    // With the pointer still over the button, 250 ms are enough to bring the fade to its upper
    // value.
    clock.advance(250);
    EXPECT_FLOAT_EQ(fade.update(true, clock.nowMs()), 1.0f);
    // A click outside must leave the count at 1, although the button is drawn again.
    ui.click(10, 10, draw);
    EXPECT_EQ(clicks, 1);
}
