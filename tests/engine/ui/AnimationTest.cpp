/*
 * Checks the easing curves, the transition that moves a value to its target, the keyframe sampler
 * and the time source behind nowMs. The tests pass times in as plain millisecond numbers, so
 * nothing waits; only the last test reads a clock, and it moves that by hand.
 */
#include "engine/ui/Easing.hpp"
#include "engine/ui/Transition.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"

#include <gtest/gtest.h>

TEST(Easing, CurvesPassThroughKnownPoints) {
    // Inputs outside 0 to 1 are held at the ends: -1 gives 0 and 2 gives 1.
    struct Case { ui::CubicBezier curve; float t, expected; } cases[] = {
        {ui::kEase, 0, 0}, {ui::kEase, 1, 1}, {ui::kEase, 0.5f, 0.8024f}, {ui::kEase, 0.25f, 0.4094f},
        {ui::kEaseInOut, 0.5f, 0.5f}, {ui::kEaseInOut, 0.25f, 0.1291f}, {ui::kLinear, 0.3f, 0.3f},
        {ui::kEase, -1, 0}, {ui::kEase, 2, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve(c.t), c.expected, 2e-3) << c.t;
}

TEST(Transition, EasesToItsTargetAndTurnsAroundFromWhereItIs) {
    ui::Transition t(0, 1000, ui::kLinear);
    t.setTarget(1, 0);
    EXPECT_FLOAT_EQ(t.value(250), 0.25f);
    EXPECT_TRUE(t.running(250));
    t.setTarget(0, 500);  // reversed half way: starts back from 0.5, not from 1
    EXPECT_FLOAT_EQ(t.value(500), 0.5f);
    // The way back takes a full 1000 ms from the turn at 500, so at 1000 half of 0.5 is left.
    EXPECT_FLOAT_EQ(t.value(1000), 0.25f);
    EXPECT_FLOAT_EQ(t.value(1500), 0);
    EXPECT_FALSE(t.running(1500));
    t.snap(0.7f);
    EXPECT_FLOAT_EQ(t.value(1500), 0.7f);
}

TEST(Transition, KeyframesRepeatEachPeriod) {
    const ui::Keyframe frames[] = {{0, 0.8f}, {0.5f, 1.0f}, {1, 0.8f}};
    // Whole multiples of the period must not change the phase: 7250 samples like 250.
    for (double base : {0.0, 1000.0, 7000.0}) {
        EXPECT_FLOAT_EQ(ui::keyframes(frames, 1000, base, ui::kLinear), 0.8f);
        EXPECT_FLOAT_EQ(ui::keyframes(frames, 1000, base + 250, ui::kLinear), 0.9f);
        EXPECT_FLOAT_EQ(ui::keyframes(frames, 1000, base + 500, ui::kLinear), 1.0f);
        EXPECT_FLOAT_EQ(ui::keyframes(frames, 1000, base + 750, ui::kLinear), 0.9f);
    }
}

TEST(Transition, RunsOnTheEventLoopClock) {
    core::ManualClock clock(5000);
    core::EventLoop loop(clock);
    EXPECT_EQ(ui::nowMs(), 5000);
    clock.advance(16);
    EXPECT_EQ(ui::nowMs(), 5016);
}
