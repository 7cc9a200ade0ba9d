// The adaptive scale's decisions, fed frames as the host times them against a manual clock.
#include "src/view/AdaptiveResolution.hpp"

#include "engine/core/Clock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game;

namespace {

// Replays scripted runs of frames and checks when the adaptive scale moves and when it holds.
// play() builds an AdaptiveResolution from a case's record, feeds it timings stamped by a manual
// clock, and collects the scale after every frame that reports a change. The table test compares
// that list with the expected one, so a scale that holds shows up as an empty list and no real
// time has to pass. The switch value is tested apart, without any frames.
constexpr double kPeriodMs = 1000.0 / 60;

// `count` frames, each `ms` after the previous one, of which the loop was busy `busyMs`.
struct Run {
    int count;
    double ms, busyMs;
};

struct Case {
    std::string name;
    PerformanceRecord record;
    bool enabled;
    std::vector<Run> runs;
    std::vector<double> changes;  // the scales it moved to, in order
};

std::vector<double> play(const Case& c, double periodMs = kPeriodMs) {
    AdaptiveResolution adaptive(c.record, c.enabled);
    core::ManualClock clock;
    std::vector<double> changes;
    for (const Run& run : c.runs) {
        for (int i = 0; i < run.count; ++i) {
            // The clock moves before the frame is reported, so start times and frame lengths
            // agree. Three frames of 40 ms span 120 ms, short of the 200 ms debounce.
            clock.advance(run.ms);
            const core::FrameTiming t{.deltaSeconds = run.ms / 1000, .busySeconds = run.busyMs / 1000,
                                      .periodSeconds = periodMs / 1000, .startMs = clock.nowMs()};
            if (adaptive.frame(t)) changes.push_back(adaptive.scale());
        }
    }
    return changes;
}

} // namespace

TEST(AdaptiveResolutionTest, MovesOnlyWhenFramesKeepTellingTheSameStory) {
    const PerformanceRecord standard{};  // 1, 0.5, 1, 200 ms
    // Starting at half leaves five steps of 0.1 to climb. Ten frames of 16.67 ms last 167 ms,
    // under the debounce; 200 of them last 3.3 s, enough for all five.
    const PerformanceRecord low{.current = 0.5};
    const Case cases[] = {
        {"slow frames lower a step at a time and stop at half", standard, true, {{100, 90, 90}},
         {0.9, 0.8, 0.7, 0.6, 0.5}},
        {"a record's minimum above half is the floor", {.min = 0.7}, true, {{100, 90, 90}}, {0.9, 0.8, 0.7}},
        {"a record's minimum below half gives way to half", {.min = 0.1}, true, {{100, 90, 90}},
         {0.9, 0.8, 0.7, 0.6, 0.5}},
        {"a machine whose frames fit never moves, jitter and all", standard, true,
         {{300, kPeriodMs, 8}, {1, 19.5, 8}, {300, kPeriodMs, 15}}, {}},
        {"a lone stall, or two, is no trend", standard, true,
         {{60, kPeriodMs, 8}, {1, 1000, 1000}, {60, kPeriodMs, 8}, {2, 300, 300}, {60, kPeriodMs, 8}}, {}},
        {"misses shorter than the debounce do not lower", standard, true,
         {{3, 40, 40}, {1, kPeriodMs, 8}, {3, 40, 40}, {1, kPeriodMs, 8}}, {}},
        {"headroom for less than the debounce does not raise", low, true,
         {{10, kPeriodMs, 3}, {1, 40, 40}, {10, kPeriodMs, 3}}, {}},
        {"headroom for the debounce raises a step at a time up to the maximum", low, true, {{200, kPeriodMs, 3}},
         {0.6, 0.7, 0.8, 0.9, 1.0}},
        {"room that the next step would use up holds the scale", low, true, {{200, kPeriodMs, 10}}, {}},
        {"turned off, it never moves", standard, false, {{100, 90, 90}}, {}},
    };
    for (const Case& c : cases) {
        const auto changes = play(c);
        // A wrong length ends the test here, before the loop below could index past the end of the
        // expected list.
        ASSERT_EQ(changes.size(), c.changes.size()) << c.name;
        for (std::size_t i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i], c.changes[i], 1e-9) << c.name;
    }
    // Without a known display period there is nothing to judge against.
    EXPECT_TRUE(play({"", standard, true, {{100, 90, 90}}, {}}, 0).empty());
}

TEST(AdaptiveResolutionTest, TheVariableTurnsItOffOnlyWhenItSaysSo) {
    struct Case { const char* value; bool allowed; };
    const Case cases[] = {{nullptr, true}, {"", true}, {"1", true}, {"0", false}, {"off", false}, {"false", false}};
    // Null stands for an unset variable and needs its own text in the failure message.
    for (const auto& c : cases) EXPECT_EQ(adaptiveResolutionAllowed(c.value), c.allowed) << (c.value ? c.value : "unset");
}
