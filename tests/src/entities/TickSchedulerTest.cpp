// The shared tick timers: start order, phases, and tickers that stop or restart mid-walk.
#include "src/entities/npc/TickScheduler.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace game {
namespace {

// Appends its name to the shared log on each tick, so the log spells out the order of the ticks.
// The hook runs after the name is written, which lets a test interfere in the middle of a group's
// walk.
struct Probe final : Ticker {
    std::string name;
    std::string* log;
    std::function<void()> onTick;
    Probe(std::string n, std::string* l) : name(std::move(n)), log(l) {}
    void tick() override {
        *log += name;
        if (onTick) onTick();
    }
};

struct Scheduler : ::testing::Test {
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    std::string log;
    // Jumps straight to an absolute time and runs the loop once.
    void at(double ms) {
        clock.set(ms);
        loop.runDue();
    }
};

TEST_F(Scheduler, TickersOfATurnShareOneTimerInStartOrder) {
    // The scheduler is declared before its probes, so it still exists when they are destroyed.
    TickScheduler s(loop);
    Probe a("a", &log), b("b", &log), c("c", &log);
    a.start(s);
    b.start(s);
    c.start(s);
    EXPECT_EQ(loop.activeTimers(), 1u);
    at(999);
    EXPECT_EQ(log, "");
    at(1000);
    at(2000);
    EXPECT_EQ(log, "abcabc");
}

TEST_F(Scheduler, StartingLaterInTheSameTurnDelaysTheSharedStartNeverAdvancesIt) {
    TickScheduler s(loop);
    Probe a("a", &log), b("b", &log);
    a.start(s);
    clock.set(0.4);  // still the same turn: no runDue in between
    b.start(s);
    at(1000);
    EXPECT_EQ(log, "");
    // The shared timer counts from the latest start, 0.4 + 1000. So b gets its full period and a
    // waits 0.4 ms longer.
    at(1000.4);
    EXPECT_EQ(log, "ab");
}

TEST_F(Scheduler, ATickerMayStopItselfOrOthersWhileTheGroupTicks) {
    TickScheduler s(loop);
    Probe a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    for (auto* p : {&a, &b, &c, &d}) p->start(s);
    // Here c is stopped before its turn comes and must be skipped in this same walk, while b
    // stopping itself must not make the walk miss d.
    a.onTick = [&] { c.stop(); };
    b.onTick = [&] { b.stop(); };
    at(1000);
    EXPECT_EQ(log, "abd");
    at(2000);
    EXPECT_EQ(log, "abdad");
    EXPECT_EQ(s.tickerCount(), 2u);
    a.stop();
    d.stop();
    // The group and its timer go with their last ticker.
    EXPECT_EQ(s.groupCount(), 0u);
    EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(Scheduler, ASpeedChangeDuringATickRestartsEveryoneInStartOrder) {
    TickScheduler s(loop);
    Probe a("a", &log), b("b", &log);
    a.start(s);
    b.start(s);
    a.onTick = [&] {
        // The hook clears itself, so just the first tick changes the speed.
        a.onTick = nullptr;
        state::stores().time.setTimeMultiplier(4);  // notifies at once: no batch is open here
    };
    at(1000);
    EXPECT_EQ(log, "a");  // b's tick belonged to the old phase
    EXPECT_EQ(s.periodMs(), 250);
    at(1249);
    EXPECT_EQ(log, "a");
    // The new period of 1000 / 4 = 250 ms counts from the change at 1000. Now both tick, which
    // adds "ab" to the "a" of the old phase.
    at(1250);
    EXPECT_EQ(log, "aab");
    EXPECT_EQ(s.groupCount(), 1u);
}

TEST_F(Scheduler, DestroyedTickersLeaveNoTimerBehind) {
    TickScheduler s(loop);
    {
        Probe a("a", &log);
        a.start(s);
    }
    // The destructor has to take the probe out of its group; a timer left running would call a
    // ticker that no longer exists.
    EXPECT_EQ(loop.activeTimers(), 0u);
    at(5000);
    EXPECT_EQ(log, "");
}

} // namespace
} // namespace game
