// The interfaces bring a new Clock each time they are shown and each time CampaignInterface swaps
// its bar, so the player sees the blank 100 ms and the fade-in again after a flag click, "World"
// or a return from the menu.
#include "src/hud/CampaignInterface.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "src/clock/GameClock.hpp"
#include "state/Stores.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace game {
namespace {

struct InterfaceClock : ::testing::Test {
    core::ManualClock clock;
    core::EventLoop loop{clock};
    void SetUp() override {
        state::resetStores();
        GameClock::configurate(50400, 24, 60, 60, 1);
        auto& s = state::stores();
        s.init.setInitialized(true);
        s.menu.setInMainMenu(false);
    }
    void TearDown() override {
        state::resetStores();
        GameClock::configurate(0, 24, 60, 60, 1);
    }
    void advance(double ms) {
        clock.advance(ms);
        loop.runDue();
    }
    // A clock just made: blank, invisible, and still so 99 ms later; its first reading at 100 ms
    // starts a 0.5 s fade.
    void expectBlankThenFadesIn(const Clock* c) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->hours(), "");
        EXPECT_EQ(c->opacity(clock.nowMs()), 0);
        advance(99);
        EXPECT_EQ(c->hours(), "");
        EXPECT_EQ(c->opacity(clock.nowMs()), 0);
        advance(1);
        EXPECT_EQ(c->hours(), "14");
        const double shown = clock.nowMs();
        EXPECT_EQ(c->opacity(shown), 0);
        EXPECT_GT(c->opacity(shown + 250), 0);
        EXPECT_LT(c->opacity(shown + 250), 1);
        advance(500);
        EXPECT_EQ(c->opacity(clock.nowMs()), 1);
    }
};

TEST_F(InterfaceClock, CampaignBarBringsANewClockOnEachSwapAndEachReturnFromTheMenu) {
    auto& s = state::stores();
    CampaignInterface ui;
    expectBlankThenFadesIn(ui.clock());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool newClock;
    };
    const Step steps[] = {
        {"a flag click opens the region bar", [&] { s.region.setRegionId("dev"); }, true},
        {"another region keeps the region bar", [&] { s.region.setRegionId("dev2"); }, false},
        {"\"World\" brings the world bar back", [&] { s.region.setRegionId(""); }, true},
        {"a return from the menu", [&] { s.menu.setInMainMenu(true); s.menu.setInMainMenu(false); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        if (step.newClock) {
            expectBlankThenFadesIn(ui.clock());
        } else {
            ASSERT_NE(ui.clock(), nullptr);
            EXPECT_EQ(ui.clock()->hours(), "14");
            EXPECT_EQ(ui.clock()->opacity(clock.nowMs()), 1);
        }
    }
}

TEST_F(InterfaceClock, WhileTheMenuIsShownNoClockSamples) {
    auto& s = state::stores();
    CampaignInterface campaign;
    ToolsInterface tools;
    EXPECT_EQ(loop.activeTimers(), 2u);
    s.menu.setInMainMenu(true);
    EXPECT_EQ(campaign.clock(), nullptr);
    EXPECT_EQ(tools.clock(), nullptr);
    EXPECT_EQ(loop.activeTimers(), 0u);
    s.menu.setInMainMenu(false);
    EXPECT_EQ(loop.activeTimers(), 2u);
    expectBlankThenFadesIn(tools.clock());
}

} // namespace
} // namespace game
