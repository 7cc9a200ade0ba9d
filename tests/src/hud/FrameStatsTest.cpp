/*
 * Feeds FrameStats made-up timestamps and a fixed memory reader, so its readings depend on neither
 * the real clock nor the machine. run() supplies the pairs of frame start and end, after which the
 * tests read the current, lowest and highest values or step through the views with cycle(). The
 * last test sends clicks through a headless interface and reads the mode of the panel's own
 * FrameStats.
 */
#include "src/hud/FrameStats.hpp"
#include "src/hud/FrameStatsPanel.hpp"

#include "tests/support/HeadlessUi.hpp"

#include <gtest/gtest.h>

using game::FrameStats;

namespace {
std::optional<double> fixedMemory() { return 123.0; }
std::optional<double> noMemory() { return std::nullopt; }

// `frames` frames of `busyMs` each, one every `periodMs`.
void run(FrameStats& s, int frames, double periodMs, double busyMs, double& t) {
    for (int i = 0; i < frames; ++i) {
        s.frameStart(t);
        s.frameEnd(t + busyMs);
        t += periodMs;
    }
}
} // namespace

TEST(FrameStats, MeasuresFramesPerSecondAndTheTimeInsideEachFrame) {
    FrameStats s;
    s.setMemoryReader(&fixedMemory);
    double t = 0;
    // The 62nd frame starts at 61 × 16.67, about 1017 ms, so the run goes just past one full
    // second.
    run(s, 62, 1000.0 / 60, 4, t);
    EXPECT_EQ(s.fps().current, 60);
    EXPECT_FLOAT_EQ(s.ms().current, 4);
    EXPECT_EQ(s.label(), "60 FPS (60-60)");
    // t carries on from the first run, so the lowest and highest values span both rates: 30 from
    // these three seconds, 60 from before.
    run(s, 91, 1000.0 / 30, 20, t);
    EXPECT_EQ(s.fps().current, 30);
    EXPECT_EQ(s.fps().min, 30);
    EXPECT_EQ(s.fps().max, 60);
    EXPECT_FLOAT_EQ(s.ms().max, 20);
}

TEST(FrameStats, ClickCyclesThroughTheViewsTheSystemCanShow) {
    FrameStats with;
    with.setMemoryReader(&fixedMemory);
    double t = 0;
    run(with, 70, 16, 2, t);
    EXPECT_EQ(with.mode(), FrameStats::Mode::Fps);
    with.cycle();
    EXPECT_EQ(with.mode(), FrameStats::Mode::Ms);
    with.cycle();
    EXPECT_EQ(with.mode(), FrameStats::Mode::Mb);
    EXPECT_EQ(with.label(), "123 MB (123-123)");
    with.cycle();
    EXPECT_EQ(with.mode(), FrameStats::Mode::Fps);

    FrameStats without;
    without.setMemoryReader(&noMemory);
    t = 0;
    run(without, 70, 16, 2, t);
    without.cycle();
    without.cycle();
    EXPECT_EQ(without.mode(), FrameStats::Mode::Fps) << "no memory view where the system reports none";
}

TEST(FrameStatsPanel, AClickOnThePanelCyclesItsView) {
    testing_ui::HeadlessUi ui;
    game::FrameStatsPanel panel;
    auto draw = [&] { panel.draw(); };
    ui.click(40, 24, draw);
    EXPECT_EQ(panel.stats().mode(), FrameStats::Mode::Ms);
    ui.click(400, 300, draw);
    EXPECT_EQ(panel.stats().mode(), FrameStats::Mode::Ms);
}
