// The NPC simulation: ticks, decisions, effects, walking and the tickers' timing.
#include "src/entities/Factories.hpp"
#include "src/entities/Worlds.hpp"
#include "src/entities/npc/Decisions.hpp"
#include "src/entities/npc/NPCList.hpp"
#include "src/entities/npc/Walking.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Random.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

namespace game {
namespace {

// Builds the four needs in index order. Each pair is strength first, then current value; the
// strength is what a tick adds, so the default of 0 keeps a need still.
Needs needs(double hunger, double thirst, double shelter, double fatigue, double strength = 0) {
    Needs n;
    n[0] = {strength, hunger};
    n[1] = {strength, thirst};
    n[2] = {strength, shelter};
    n[3] = {strength, fatigue};
    return n;
}
// The same layout for the desires, in the order wealth, status, social, entertainment.
Desires desires(double wealth, double status, double social, double entertainment, double strength = 0) {
    Desires d;
    d[0] = {strength, wealth};
    d[1] = {strength, status};
    d[2] = {strength, social};
    d[3] = {strength, entertainment};
    return d;
}

struct Simulation : ::testing::Test {
    // The loop holds on to this clock, so the clock is declared first and destroyed after it.
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh{5};

    // Runs the loop at every millisecond up to `ms` from now.
    void advance(double ms) {
        // Work already due runs before time moves. The steps of 1 ms then let each timer fire at
        // its own moment, in order, where a single jump would make them all due at once.
        const double end = clock.nowMs() + ms;
        loop.runDue();
        while (clock.nowMs() < end) {
            clock.advance(1);
            loop.runDue();
        }
    }
    // A quiet NPC: nothing drifts unless a test says so.
    std::shared_ptr<NPCEntity> npc(NPCParams p = {}) {
        // Only what the test left unset is filled in, with strength 0 and values of 0.1, far below
        // the decision thresholds of 0.75 and 0.5625.
        if (!p.needs) p.needs = needs(0.1, 0.1, 0.1, 0.1);
        if (!p.desires) p.desires = desires(0.1, 0.1, 0.1, 0.1);
        return createNPC(p);
    }
};

TEST_F(Simulation, OneNeedAtTheTopRemovesTheNPCAfter100Ticks) {
    auto n = npc({.needs = needs(1, 0.1, 0.1, 0.1)});
    NPCList list;
    ASSERT_EQ(list.scheduler().tickerCount(), 3u);
    // A need at 1 costs 0.01 health per tick, one tick per second: 99 ticks leave 0.01 and the
    // hundredth leaves 0.
    advance(99'000);
    EXPECT_NEAR(n->health.current, 0.01, 1e-9);
    EXPECT_TRUE(NPCWorld().has(n));
    advance(1000);
    // The comparison with 0 is exact, so no rounding rest of the hundred subtractions may remain.
    EXPECT_EQ(n->health.current, 0);
    EXPECT_FALSE(NPCWorld().has(n));
    loop.runDue();  // the list drops the unit at the next turn; its timers stop with it
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.scheduler().tickerCount(), 0u);
    EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(Simulation, EveryNeedAtTheTopCostsOneStep) {
    auto n = npc({.needs = needs(1, 1, 1, 1)});
    NPCList list;
    advance(1000);
    // Each of the four needs takes its own 0.01 within the same tick: 1 - 4 × 0.01 = 0.96.
    EXPECT_DOUBLE_EQ(n->health.current, 0.96);
}

TEST_F(Simulation, NeedsAndDesiresDriftByTheirStrengths) {
    auto n = npc({.needs = needs(0.1, 0.2, 0.3, 0.4, 0.001), .desires = desires(1, 0.2, 0.3, 0.4, 0.0001)});
    NPCList list;
    advance(1000);
    EXPECT_DOUBLE_EQ(n->needs[Needs::hunger].current, 0.101);
    EXPECT_DOUBLE_EQ(n->needs[Needs::fatigue].current, 0.401);
    EXPECT_DOUBLE_EQ(n->desires[Desires::status].current, 0.2001);
    // Satisfaction loses 0.001 in this tick, while health stays at 1 because no need is at the
    // top.
    EXPECT_DOUBLE_EQ(n->satisfaction.current, 0.999);
    EXPECT_EQ(n->health.current, 1);
}

TEST_F(Simulation, AnActionRulesTheNeedsItNames) {
    // Hunger follows the action alone: 0.5 - 2 × 0.02 = 0.46, without the drift of 0.001 that
    // would make it 0.462. Thirst isn't named by the action and drifts on to 0.502.
    auto n = npc({.needs = needs(0.5, 0.5, 0.5, 0.5, 0.001), .action = Action{{{"hunger", -0.02}}}});
    NPCList list;
    advance(2000);
    EXPECT_NEAR(n->needs[Needs::hunger].current, 0.46, 1e-12);
    EXPECT_NEAR(n->needs[Needs::thirst].current, 0.502, 1e-12);
}

TEST_F(Simulation, UndecidedNPCTakesTheHighestDesireAWorkshopLowersEvenIfLow) {
    auto forum = createWorkshop({.effects = Effects{{"status", -0.01}, {"social", -0.01}}});
    // Entertainment at 0.5 and wealth at 0.3 are higher, but no workshop lowers them. Of the two
    // that the forum lowers, status at 0.12 beats social at 0.1, and it is taken although it is
    // far below the threshold stored with the decision.
    auto n = npc({.desires = desires(0.3, 0.12, 0.1, 0.5)});
    auto d = chooseDecision(*n);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objective, "status");
    EXPECT_FALSE(d->isNeed);
    EXPECT_EQ(d->target, forum);
    EXPECT_EQ(d->threshold, 0.5625);
}

TEST_F(Simulation, NeedsAtTheThresholdComeFirstHighestFirst) {
    // The wealth desire at 0.9 could be served here, yet it must lose to the needs that have
    // reached 0.75.
    createWorkshop({.effects = Effects{{"wealth", -0.01}}});
    auto well = createWorkshop({.effects = Effects{{"thirst", -0.01}, {"hunger", -0.01}}});
    auto n = npc({.needs = needs(0.8, 0.9, 0.95, 0.1), .desires = desires(0.9, 0, 0, 0)});
    auto d = chooseDecision(*n);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objective, "thirst");  // shelter is higher but nothing lowers it
    EXPECT_TRUE(d->isNeed);
    EXPECT_EQ(d->target, well);
    EXPECT_EQ(d->threshold, 0.75);
}

TEST_F(Simulation, FindTargetPicksTheLowestEffectAndTheFirstAmongEquals) {
    // Equal effects are settled by creation order, so a wins over b until c offers the stronger
    // -0.02.
    auto a = createWorkshop({.effects = Effects{{"hunger", -0.01}}});
    auto b = createWorkshop({.effects = Effects{{"hunger", -0.01}}});
    EXPECT_EQ(findTarget("hunger"), a);
    auto c = createWorkshop({.effects = Effects{{"hunger", -0.02}}});
    EXPECT_EQ(findTarget("hunger"), c);
    c->occupies = {10, 10};  // full: no longer a target
    EXPECT_EQ(findTarget("hunger"), a);
    // A positive effect raises the need, so this workshop is no target for fatigue.
    createWorkshop({.effects = Effects{{"fatigue", 0.5}}});
    EXPECT_EQ(findTarget("fatigue"), nullptr);
    EXPECT_EQ(findTarget("shelter"), nullptr);  // the default seven zeros lower nothing
    createWorkshop();
    EXPECT_EQ(findTarget("shelter"), nullptr);
    EXPECT_EQ(b->effects.need(Needs::hunger), -0.01);
}

TEST_F(Simulation, EffectsApplyOnlyNearerThanOneUnitInThreeDimensions) {
    // The gold entry names neither a need nor a desire; hunger and fatigue must come out as if it
    // were absent.
    auto w = createWorkshop({.position = {8, 0, 8}, .effects = Effects{{"hunger", -0.1}, {"fatigue", 0.1}, {"gold", -1}}});
    auto n = npc({.position = {8.5, 1.5, 8}, .needs = needs(0.9, 0.1, 0.1, 0.1)});
    auto d = makeDecision("hunger", true, w, 0.75);
    // 0.5 away in x-z: walking has stopped, but 1.5 above, so nothing applies.
    EXPECT_FALSE(walkStep(*n, 1));
    applyTargetEffects(*n, *d);
    EXPECT_EQ(n->needs[Needs::hunger].current, 0.9);
    // The distance is now the root of 0.5² + 0.5², about 0.71 and below 1, where the height of 1.5
    // made it about 1.58 before.
    n->position = {8.5, 0.5, 8};
    applyTargetEffects(*n, *d);
    EXPECT_NEAR(n->needs[Needs::hunger].current, 0.8, 1e-12);
    EXPECT_NEAR(n->needs[Needs::fatigue].current, 0.2, 1e-12);  // positive effects apply too
}

TEST_F(Simulation, HighAboveTheTargetTheNPCNeverReceivesEffects) {
    createWorkshop({.position = {8, 0, 8}, .effects = Effects{{"hunger", -0.05}}});
    // The NPC stands right above the workshop, and walking changes x and z but not the height, so
    // the gap of 1.5 never closes and hunger stays exactly 0.9 over five ticks.
    auto n = npc({.position = {8, 1.5, 8}, .needs = needs(0.9, 0.1, 0.1, 0.1)});
    NPCList list;
    advance(5000);
    ASSERT_TRUE(n->decision);
    EXPECT_EQ(n->decision->objective, "hunger");
    EXPECT_EQ(n->needs[Needs::hunger].current, 0.9);
}

TEST_F(Simulation, DesireDecisionAlternatesWhileTheTopNeedIsBetweenTheThresholds) {
    createWorkshop({.effects = Effects{{"social", -0.001}}});
    // Hunger at 0.6 is too low for a need decision, which takes 0.75, but high enough to end a
    // desire decision, which gives way at 0.5625. So one tick takes social, the next drops it and
    // leaves nothing, and the third takes it again.
    auto n = npc({.needs = needs(0.6, 0.1, 0.1, 0.1), .desires = desires(0.1, 0.1, 0.3, 0.1)});
    NPCList list;
    std::vector<bool> decided;
    for (int i = 0; i < 6; ++i) {
        advance(1000);
        decided.push_back(n->decision.has_value());
    }
    EXPECT_EQ(decided, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(Simulation, NeedDecisionStaysWhileItsNeedIsBelowTheThreshold) {
    auto w = createWorkshop({.effects = Effects{{"hunger", -0.01}, {"thirst", -0.01}}});
    auto n = npc({.needs = needs(0.5, 0.6, 0.1, 0.1)});
    const auto hunger = makeDecision("hunger", true, w, 0.75);
    EXPECT_TRUE(isDecisionValid(*n, *hunger));  // thirst is highest, hunger below 0.75
    // A need that has reached 0 is satisfied, which ends the decision even though 0 is below the
    // threshold.
    n->needs[Needs::hunger].current = 0;
    EXPECT_FALSE(isDecisionValid(*n, *hunger));
    n->needs[Needs::hunger].current = 0.8;
    n->needs[Needs::thirst].current = 0.9;
    EXPECT_FALSE(isDecisionValid(*n, *hunger));  // still above 0.75, and no longer the top
    // The outdated hunger decision is put back by hand; a single tick must replace it with thirst,
    // the highest need.
    n->decision = hunger;
    n->needs[Needs::thirst].current = 0.95;
    NPCList list;
    advance(1000);
    ASSERT_TRUE(n->decision);
    EXPECT_EQ(n->decision->objective, "thirst");
}

TEST_F(Simulation, DesireDecisionGivesWayToANeedAtItsThreshold) {
    auto w = createWorkshop({.effects = Effects{{"wealth", -0.01}}});
    // 0.5625 is exactly the limit, so this also shows that a need ends a desire decision on
    // reaching the limit, not just on passing it.
    auto n = npc({.needs = needs(0.5625, 0.1, 0.1, 0.1), .desires = desires(0.7, 0.1, 0.1, 0.1)});
    const auto wealth = makeDecision("wealth", false, w, 0.5625);
    EXPECT_FALSE(isDecisionValid(*n, *wealth));
    n->needs[Needs::hunger].current = 0.5;
    EXPECT_TRUE(isDecisionValid(*n, *wealth));
    n->desires[Desires::status].current = 0.8;  // another desire on top, wealth still above 0.5625
    EXPECT_FALSE(isDecisionValid(*n, *wealth));
    // Below the threshold wealth no longer has to be the highest desire, so the decision holds
    // although status is at 0.8.
    n->desires[Desires::wealth].current = 0.5;
    EXPECT_TRUE(isDecisionValid(*n, *wealth));
}

TEST_F(Simulation, SatisfactionRunsOutOnlyWhenADecisionIsNeeded) {
    auto w = createWorkshop({.effects = Effects{{"hunger", -0.001}}});
    // Strength comes first in the pair: satisfaction starts at 0 with a step of 0.001. The NPC can
    // therefore live only as long as it needs no new decision.
    auto n = npc({.satisfaction = Stat{0.001, 0}, .needs = needs(0.9, 0.1, 0.1, 0.1)});
    n->decision = makeDecision("hunger", true, w, 0.75);
    NPCList list;
    advance(3000);
    EXPECT_TRUE(NPCWorld().has(n));  // the decision stays valid: nobody asks
    // Hunger at 0 ends the decision. The next tick has to look for another with no satisfaction
    // left, and the NPC is removed undecided.
    n->needs[Needs::hunger].current = 0;
    advance(1000);
    EXPECT_FALSE(NPCWorld().has(n));
    EXPECT_FALSE(n->decision);
}

TEST_F(Simulation, DecisionTickSeesTheNeedsTickOfTheSamePeriod) {
    createWorkshop({.effects = Effects{{"fatigue", -0.01}}});
    // Fatigue reaches 0.75 only through this period's drift, 0.749 + 0.001. If the decision ticker
    // ran before the needs ticker, the NPC would still be undecided after 1000 ms.
    auto n = npc({.needs = needs(0.1, 0.1, 0.1, 0.749, 0.001), .desires = desires(0, 0, 0, 0)});
    NPCList list;
    advance(1000);
    ASSERT_TRUE(n->decision);
    EXPECT_EQ(n->decision->objective, "fatigue");
}

TEST_F(Simulation, TicksComeOnePeriodAfterTheStartAndRestartOnASpeedChange) {
    auto n = npc({.needs = needs(0.1, 0.1, 0.1, 0.1, 0.001)});
    NPCList list;
    advance(999);
    EXPECT_DOUBLE_EQ(n->needs[0].current, 0.1);
    advance(1);
    EXPECT_DOUBLE_EQ(n->needs[0].current, 0.101);
    advance(300);  // t = 1300
    // Doubling the speed halves the period to 500 ms and starts it afresh from here, so the next
    // ticks fall at 1800 and 2300.
    state::stores().time.setTimeMultiplier(2);
    advance(499);
    EXPECT_DOUBLE_EQ(n->needs[0].current, 0.101);  // the 2000 tick of the old phase is gone
    advance(1);  // t = 1800: 500 ms after the change
    EXPECT_DOUBLE_EQ(n->needs[0].current, 0.102);
    advance(500);
    EXPECT_DOUBLE_EQ(n->needs[0].current, 0.103);
    // At speed 0 the timer is gone altogether, not merely slowed, so the five seconds below change
    // nothing.
    state::stores().time.setTimeMultiplier(0);
    EXPECT_EQ(loop.activeTimers(), 0u);
    advance(5000);
    EXPECT_DOUBLE_EQ(n->needs[0].current, 0.103);
    state::stores().time.setTimeMultiplier(768);
    advance(10);
    // Ten ticks in 10 ms, 0.103 + 10 × 0.001, is one per millisecond, although 1000 / 768 is about
    // 1.3 ms.
    EXPECT_NEAR(n->needs[0].current, 0.113, 1e-12);
}

TEST_F(Simulation, TickersOfOneTurnShareATimerAndLaterOnesKeepTheirOwnPhase) {
    auto a = npc({.needs = needs(0.1, 0.1, 0.1, 0.1, 0.001)});
    auto b = npc({.needs = needs(0.1, 0.1, 0.1, 0.1, 0.001)});
    NPCList list;
    // Both units are built in the same turn, so their six tickers form one group with one timer.
    EXPECT_EQ(list.scheduler().groupCount(), 1u);
    EXPECT_EQ(loop.activeTimers(), 1u);
    advance(400);
    auto c = npc({.needs = needs(0.1, 0.1, 0.1, 0.1, 0.001)});
    loop.runDue();  // the list builds c's unit at this turn
    EXPECT_EQ(list.scheduler().groupCount(), 2u);
    // At 1000 the first group ticks alone; c started at 400 and has its first tick at 1400.
    advance(600);  // t = 1000
    EXPECT_DOUBLE_EQ(a->needs[0].current, 0.101);
    EXPECT_DOUBLE_EQ(b->needs[0].current, 0.101);
    EXPECT_DOUBLE_EQ(c->needs[0].current, 0.1);
    advance(400);  // t = 1400
    EXPECT_DOUBLE_EQ(c->needs[0].current, 0.101);
    // A speed change restarts every ticker at the same moment, which merges the two groups into
    // one.
    state::stores().time.setTimeMultiplier(4);  // one phase again for everybody
    EXPECT_EQ(list.scheduler().groupCount(), 1u);
}

TEST_F(Simulation, WalkingStepsTowardTheTargetAndCanOvershoot) {
    auto w = createWorkshop({.position = {10, 0, 0}});
    auto n = npc({.position = {0, 0.25, 0}});
    EXPECT_FALSE(walkStep(*n, 1));  // undecided
    n->decision = makeDecision("hunger", true, w, 0.75);
    // A step is 0.01 times the speed, so at speed 1 x goes from 0 to 0.01. The height keeps its
    // 0.25 although the target lies at 0.
    EXPECT_TRUE(walkStep(*n, 1));
    EXPECT_DOUBLE_EQ(n->position.x, 0.01);
    EXPECT_EQ(n->position.y, 0.25);
    EXPECT_FALSE(walkStep(*n, 0));
    n->position = {8.5, 0, 0};
    // At speed 256 the step is 2.56: 8.5 goes to 11.06, which is 1.06 past the target and so still
    // too far, and the next step leads back to 8.5.
    EXPECT_TRUE(walkStep(*n, 256));
    EXPECT_DOUBLE_EQ(n->position.x, 11.06);  // past the target, still more than 1 away
    EXPECT_TRUE(walkStep(*n, 256));
    EXPECT_DOUBLE_EQ(n->position.x, 8.5);
    // The distance is the root of 0.8² + 0.5², about 0.94, so the NPC has arrived.
    n->position = {9.2, 0, 0.5};
    EXPECT_FALSE(walkStep(*n, 1));  // within 1 in x-z
}

// Counts the living appearances: up on construction, down on destruction. The counter is borrowed
// and must outlive them.
struct FakeAppearance : NPCAppearanceBase {
    int* count;
    explicit FakeAppearance(int* c) : count(c) { ++*count; }
    ~FakeAppearance() override { --*count; }
};

TEST_F(Simulation, AppearanceFollowsTheRegionWithoutRestartingTheTickers) {
    int shown = 0;
    auto dev = npc({.region = "dev", .needs = needs(0.1, 0.1, 0.1, 0.1, 0.001)});
    npc({.region = "dev2"});
    npc();
    // The list is declared after the counter and so is destroyed first, while the counter its
    // appearances decrement still exists. Units exist for all three NPCs whatever their region;
    // only appearances depend on it.
    NPCList list({.appearance = [&](const std::shared_ptr<NPCEntity>&) { return std::make_unique<FakeAppearance>(&shown); }});
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(shown, 0);
    advance(500);
    // The appearance is made during this call, without a turn of the loop.
    state::stores().region.setRegionId("dev");
    EXPECT_EQ(shown, 1);
    advance(500);
    EXPECT_DOUBLE_EQ(dev->needs[0].current, 0.101);  // the phase did not move
    state::stores().region.setRegionId("");
    EXPECT_EQ(shown, 0);
}

TEST_F(Simulation, NewNPCsGetUnitsAndRemovedOnesLoseThem) {
    NPCList list;
    auto a = npc();
    // Creating an NPC doesn't build its unit at once; the list catches up at the next turn, and
    // the same goes for removal.
    EXPECT_EQ(list.size(), 0u);
    loop.runDue();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.scheduler().tickerCount(), 3u);
    NPCWorld().remove(a);
    loop.runDue();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(loop.activeTimers(), 0u);
}

} // namespace
} // namespace game
