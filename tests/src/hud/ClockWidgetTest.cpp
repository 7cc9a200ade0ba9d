// The Clock widget's timing and texts, and its drawing on a headless interface layer.
#include "src/clock/GameClock.hpp"
#include "src/hud/Clock.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/ui/Overlay.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

namespace game {
namespace {

struct ClockWidget : ::testing::Test {
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    // Moves the clock in one jump and runs the loop once, which is enough for the widget's single
    // timer.
    void advance(double ms) {
        clock.advance(ms);
        loop.runDue();
    }
};

TEST_F(ClockWidget, HiddenUntilTheFirstTickThenFadesIn) {
    // 50400 is 14 × 3600, which the first reading shows as 14:00.
    GameClock::configurate(50400, 24, 60, 60, 1);
    Clock widget;
    EXPECT_EQ(widget.hours(), "");
    EXPECT_EQ(widget.opacity(clock.nowMs()), 0);
    EXPECT_EQ(widget.items(), (std::vector<std::string>{"Mane", ""}));  // the initial morning, unseen
    advance(99);
    EXPECT_EQ(widget.hours(), "");
    advance(1);
    EXPECT_EQ(widget.items(), (std::vector<std::string>{"Nona hora", "14:00"}));
    const double shown = clock.nowMs();
    // The fade starts at the first reading, not at construction. The opacity is asked for a given
    // time, so the whole curve can be checked without moving the clock.
    EXPECT_EQ(widget.opacity(shown), 0);
    const float half = widget.opacity(shown + 250);
    EXPECT_GT(half, 0.5f);  // "ease" runs ahead of linear at mid-way
    EXPECT_LT(half, 1.0f);
    EXPECT_EQ(widget.opacity(shown + 500), 1);
    // Long after the fade the value stays at 1 and doesn't run past it.
    EXPECT_EQ(widget.opacity(shown + 5000), 1);
}

TEST_F(ClockWidget, SamplesEveryHundredMillisecondsAndShowsTimeOnlyWhileDebugging) {
    Clock widget;
    advance(100);
    EXPECT_EQ(widget.items(), (std::vector<std::string>{"Nox", "00:00"}));
    // 86399.9 is just short of the 86400 seconds of a full day, so it must read 23:59 and not be
    // rounded up to midnight.
    GameClock::configurate(86399.9, 24, 60, 60, 1);
    advance(50);
    // Halfway between two samples the widget still shows the old hour, although the game clock has
    // already been set anew.
    EXPECT_EQ(widget.hours(), "00");
    advance(50);
    EXPECT_EQ(widget.items(), (std::vector<std::string>{"Nox", "23:59"}));
    state::stores().settings.setDebug(false);
    // The debug setting is read when the items are asked for, so the time disappears without
    // waiting for a sample.
    EXPECT_EQ(widget.items(), (std::vector<std::string>{"Nox"}));
    state::stores().settings.setLanguage("fr");
    GameClock::configurate(21600, 24, 60, 60, 1);
    advance(100);
    EXPECT_EQ(widget.items(), (std::vector<std::string>{"Meridies"}));
}

TEST_F(ClockWidget, StopsSamplingWhenItGoes) {
    {
        Clock widget;
        EXPECT_EQ(loop.activeTimers(), 1u);
    }
    // The sampling timer belongs to the widget; left behind, it would call into a destroyed
    // object.
    EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(ClockWidget, DrawsItsTextsInsideThePaddedBox) {
    ui::Overlay overlay(ui::OverlayDesc{});
    GameClock::configurate(50400, 24, 60, 60, 1);
    Clock widget;
    advance(100);
    // 600 ms exceeds the fade of 500, which the check for full alpha below depends on.
    clock.advance(600);  // fully faded in
    overlay.beginFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({overlay.width(), overlay.height()});
    ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    const ImVec2 size = widget.size();
    // One text line of 16 plus the padding of 16 above and below gives 48.
    EXPECT_NEAR(size.y, 16 + 32, 1e-3);
    EXPECT_GT(size.x, 32 + 8);
    // The box lies away from the window's corner, so text placed from the window's origin instead
    // of the box's would fail the checks.
    const ui::Rect box{100, 50, size.x, size.y};
    auto* dl = ImGui::GetWindowDrawList();
    // Only the vertices added after this count are the widget's own.
    const int before = dl->VtxBuffer.Size;
    widget.draw(box);
    // Without new vertices the loop below would check nothing and pass, so the test stops here.
    ASSERT_GT(dl->VtxBuffer.Size, before);
    for (int i = before; i < dl->VtxBuffer.Size; ++i) {
        const auto& v = dl->VtxBuffer[i];
        // Glyph quads may reach 1 pixel past the padded area on each side.
        EXPECT_GE(v.pos.x, box.x + 16 - 1);
        EXPECT_LE(v.pos.x, box.right() - 16 + 1);
        EXPECT_GE(v.pos.y, box.y + 16 - 1);
        EXPECT_LE(v.pos.y, box.bottom() - 16 + 1);
        EXPECT_EQ(v.col >> IM_COL32_A_SHIFT & 0xff, 0xffu);  // opaque white once faded in
    }
    ImGui::End();
    overlay.endFrame();
}

} // namespace
} // namespace game
