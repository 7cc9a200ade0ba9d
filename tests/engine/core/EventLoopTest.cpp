#include "engine/core/EventLoop.hpp"
#include "engine/core/Random.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct LoopFixture : ::testing::Test {
    core::ManualClock clock;
    core::EventLoop loop{clock};
    std::vector<std::string> fired;

    void advanceAndRun(double ms) {
        clock.advance(ms);
        loop.runDue();
    }
};

TEST_F(LoopFixture, OneShotFiresOnceAtItsTime) {
    auto t = loop.setTimeout(1000, [&] { fired.push_back("t"); });
    advanceAndRun(999);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(t.active());
    advanceAndRun(1);
    EXPECT_EQ(fired, std::vector<std::string>{"t"});
    EXPECT_FALSE(t.active());
    advanceAndRun(5000);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(LoopFixture, RepeatingTimerCatchesUpWhenTheLoopTurnsLate) {
    int count = 0;
    auto t = loop.setInterval(10, [&] { ++count; });
    advanceAndRun(35);  // due at 10, 20, 30
    EXPECT_EQ(count, 3);
    advanceAndRun(5);   // 40
    EXPECT_EQ(count, 4);
}

// A turn that comes late catches up the missed runs while the backlog is at most a second; later
// than that, the timer runs once more and takes up its period from that turn (a game paused by a
// stalled window must not run a thousand ticks back to back when it wakes).
TEST_F(LoopFixture, RepeatingTimerKeepsAtMostOneSecondOfBacklog) {
    struct Case {
        double lateMs;
        int runsInTheLateTurn;
        double nextRunAfterMs;  // from the late turn
    };
    const Case cases[] = {
        {500, 50, 10},    // due every 10 ms from 10 to 500: all caught up
        {1000, 100, 10},  // a second: still all of it
        {1500, 2, 10},    // more: the first due run, then one at the turn itself
        {60000, 2, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lateMs);
        core::ManualClock clock;
        core::EventLoop loop(clock);
        int count = 0;
        auto t = loop.setInterval(10, [&] { ++count; });
        clock.advance(c.lateMs);
        loop.runDue();
        EXPECT_EQ(count, c.runsInTheLateTurn);
        clock.advance(c.nextRunAfterMs - 1);
        loop.runDue();
        EXPECT_EQ(count, c.runsInTheLateTurn) << "not before its period";
        clock.advance(1);
        loop.runDue();
        EXPECT_EQ(count, c.runsInTheLateTurn + 1) << "back in step one period after the turn";
    }
}

// Periods below 1 ms (and zero or negative ones, which would never let the turn end) repeat every
// millisecond.
TEST_F(LoopFixture, RepeatingPeriodsAreAtLeastOneMillisecond) {
    for (double period : {1.0, 0.5, 0.1, 0.0, -5.0}) {
        SCOPED_TRACE(period);
        core::ManualClock clock;
        core::EventLoop loop(clock);
        int count = 0;
        core::Timer t;
        t = loop.setInterval(period, [&] {
            if (++count > 1000) t.cancel();  // a runaway timer fails the test instead of hanging it
        });
        clock.advance(10);
        loop.runDue();
        EXPECT_EQ(count, 10);
    }
}

TEST_F(LoopFixture, EqualDueTimesFireInSchedulingOrder) {
    auto a = loop.setInterval(5, [&] { fired.push_back("a"); });
    auto b = loop.setTimeout(10, [&] { fired.push_back("b"); });
    auto c = loop.setInterval(5, [&] { fired.push_back("c"); });
    advanceAndRun(10);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "c", "a", "b", "c"}));
}

TEST_F(LoopFixture, DestroyingOrCancellingTheHandleStopsTheTimer) {
    int count = 0;
    {
        auto t = loop.setInterval(1, [&] { ++count; });
        advanceAndRun(2);
    }
    advanceAndRun(10);
    EXPECT_EQ(count, 2);

    core::Timer self;
    self = loop.setInterval(1, [&] { ++count; self.cancel(); });
    advanceAndRun(10);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(loop.activeTimers(), 0u);
}

// A unit may hold a timer longer than the loop lives (the loop of a test, or the game's at exit):
// the handle then does nothing; the sanitizer run checks that it touches no freed memory.
TEST(Timer, HandleThatOutlivesItsLoopIsInert) {
    core::ManualClock clock;
    core::Timer kept, moved;
    {
        core::EventLoop loop(clock);
        kept = loop.setInterval(10, [] {});
        moved = loop.setTimeout(10, [] {});
        EXPECT_TRUE(kept.active());
    }
    EXPECT_FALSE(kept.active());
    kept.cancel();
    core::Timer other(std::move(moved));
    EXPECT_FALSE(other.active());
}

TEST_F(LoopFixture, CallbackMayScheduleManyTimersAndStillUseItsCaptures) {
    std::vector<core::Timer> made;
    std::string name = "spawner";
    auto spawner = loop.setInterval(1, [&, name] {
        for (int i = 0; i < 200; ++i) made.push_back(loop.setTimeout(1000, [] {}));
        fired.push_back(name);  // the capture must still be alive after the slots grew
    });
    advanceAndRun(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"spawner", "spawner"}));
    EXPECT_EQ(loop.activeTimers(), 401u);
}

TEST_F(LoopFixture, TimerCreatedDuringDispatchWaitsForTheNextTurn) {
    core::Timer inner;
    auto outer = loop.setTimeout(0, [&] {
        fired.push_back("outer");
        inner = loop.setTimeout(0, [&] { fired.push_back("inner"); });
    });
    loop.runDue();
    EXPECT_EQ(fired, std::vector<std::string>{"outer"});
    loop.runDue();
    EXPECT_EQ(fired, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(LoopFixture, PostedTasksRunInOrderFromAnyThreadInsideTheDispatchScope) {
    int scopes = 0;
    loop.setDispatchScope([&](const core::Task& t) { ++scopes; t(); });
    std::thread worker([&] { loop.post([&] { fired.push_back("worker"); }); });
    worker.join();
    loop.post([&] { fired.push_back("main"); });
    EXPECT_EQ(loop.msUntilNextDue(), 0.0);
    loop.runDue();
    EXPECT_EQ(fired, (std::vector<std::string>{"worker", "main"}));
    EXPECT_EQ(scopes, 2);
}

TEST_F(LoopFixture, ReportsTimeUntilTheNextTimer) {
    EXPECT_FALSE(loop.msUntilNextDue().has_value());
    auto t = loop.setTimeout(250, [] {});
    clock.advance(100);
    EXPECT_DOUBLE_EQ(*loop.msUntilNextDue(), 150);
}

TEST_F(LoopFixture, FrameHandlersGetTheDeltaAndQuitKeepsTheFirstCode) {
    double seen = 0;
    auto c = loop.onFrame([&](double dt) { seen = dt; });
    EXPECT_TRUE(loop.takeFrameRequest());   // the first frame is always requested
    EXPECT_FALSE(loop.takeFrameRequest());
    loop.requestFrame();
    EXPECT_TRUE(loop.takeFrameRequest());
    loop.runFrame(0.016);
    EXPECT_DOUBLE_EQ(seen, 0.016);
    loop.quit(3);
    loop.quit(0);
    EXPECT_TRUE(loop.quitRequested());
    EXPECT_EQ(loop.exitCode(), 3);
}

TEST(Random, DrawsStayInTheHalfOpenUnitInterval) {
    core::seedRandom(42);
    double lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const double r = core::random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
    for (int i = 0; i < 1000; ++i) ASSERT_LT(core::randomIndex(3), 3u);
}

} // namespace
