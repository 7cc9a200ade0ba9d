/*
 * Checks the state stores through one shared set, which the fixture resets before each test. The
 * first tests call setters and read the resulting state: toggling, bounds and grouped fields. The
 * later ones register callbacks and count or record deliveries, which covers selection changes,
 * whole-store notices, batching and a setter called from inside a callback. A watcher lasts as
 * long as its returned handle, so each test keeps that handle in a local.
 */
#include "state/Stores.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

namespace {

struct StoresFixture : ::testing::Test {
    void SetUp() override { state::resetStores(); }
    // Bound when the fixture is constructed, before SetUp runs, and kept across later resets, so
    // the tests count on resetStores() resetting the same objects in place.
    state::Stores& s = state::stores();
};

TEST_F(StoresFixture, MenuScreenTogglesWhenAskedForTheOpenScreen) {
    s.menu.setMenuScreen("settings");
    EXPECT_EQ(s.menu->menuScreen, "settings");
    s.menu.setMenuScreen("settings");
    EXPECT_EQ(s.menu->menuScreen, "");
    // A different name replaces the open screen instead of closing it: "new" then "quit" leaves
    // "quit".
    s.menu.setMenuScreen("new");
    s.menu.setMenuScreen("quit");
    EXPECT_EQ(s.menu->menuScreen, "quit");
}

TEST_F(StoresFixture, TimeSettersKeepTheCurrentValueOutOfBounds) {
    using Store = state::TimeConfigStore;
    using State = state::TimeConfigState;
    struct Case {
        const char* name;
        void (*set)(Store&, double);
        double (*get)(const State&);
        double value, expected;
    };
    // These lambdas capture nothing, so they convert to the plain function pointers in Case. A
    // capture would stop the table from compiling.
    auto multiplier = [](Store& t, double v) { t.setTimeMultiplier(v); };
    auto getMultiplier = [](const State& t) { return t.timeMultiplier; };
    auto hours = [](Store& t, double v) { t.setHoursInDay(v); };
    auto getHours = [](const State& t) { return t.hoursInDay; };
    auto minutes = [](Store& t, double v) { t.setMinutesInHour(v); };
    auto getMinutes = [](const State& t) { return t.minutesInHour; };
    auto seconds = [](Store& t, double v) { t.setSecondsInMinute(v); };
    auto getSeconds = [](const State& t) { return t.secondsInMinute; };
    auto night = [](Store& t, double v) { t.setNightProportion(v); };
    auto getNight = [](const State& t) { return t.nightProportion; };
    // Pairs around each limit: 1000 is accepted and 1001 leaves 1, while night 1 is accepted and
    // 1.01 leaves 0.25. Hours may be fractional, so 1.5 is stored, but 0.5 leaves 24.
    const Case cases[] = {
        {"multiplier 1001", multiplier, getMultiplier, 1001, 1},
        {"multiplier -1", multiplier, getMultiplier, -1, 1},
        {"multiplier 0", multiplier, getMultiplier, 0, 0},
        {"multiplier 1000", multiplier, getMultiplier, 1000, 1000},
        {"multiplier NaN", multiplier, getMultiplier, NAN, 1},
        {"hours 0.5", hours, getHours, 0.5, 24},
        {"hours 1.5", hours, getHours, 1.5, 1.5},
        {"hours infinity", hours, getHours, INFINITY, 24},
        {"minutes 1", minutes, getMinutes, 1, 1},
        {"seconds 0", seconds, getSeconds, 0, 60},
        {"night 1", night, getNight, 1, 1},
        {"night 1.01", night, getNight, 1.01, 0.25},
    };
    for (const auto& c : cases) {
        // Without a reset per case, the accepted 1000 would still be there when NaN is rejected,
        // and that row expects 1.
        state::resetStores();
        c.set(s.time, c.value);
        EXPECT_EQ(c.get(s.time.state()), c.expected) << c.name;
    }
}

TEST_F(StoresFixture, CombinedTimeSetterTakesDefaultsForBadValues) {
    // Non-default values first, so a default can be told from a kept value: the rejected 1001 must
    // give 1, not 8.
    s.time.setTimeMultiplier(8);
    s.time.setHoursInDay(12);
    // The multiplier comes first here but fourth in the state. Hours 30 and night 0.5 are taken,
    // while minutes 0 and seconds NaN both become 60.
    s.time.setTimeConfiguration(1001, 30, 0, NAN, 0.5);
    EXPECT_EQ(s.time.state(), (state::TimeConfigState{30, 60, 60, 1, 0.5}));
}

TEST_F(StoresFixture, ToolGroupSettersKeepTheOtherFieldsOfTheirGroup) {
    s.tools.setEntityActiveEntity("WORKSHOP");
    s.tools.setEntityActiveTool("REMOVE");
    s.tools.setTerrainActiveTool("SMOOTH");
    s.tools.setMode("PAINT");
    // The tool was set after the entity, so "WORKSHOP" survives only if the second setter leaves
    // its neighbour alone.
    EXPECT_EQ(s.tools->entity, (state::ToolsState::EntityTools{"REMOVE", "WORKSHOP"}));
    EXPECT_EQ(s.tools->terrain.activeTool, "SMOOTH");
    EXPECT_EQ(s.tools->paint.activeTool, "PAINT");
    EXPECT_EQ(s.tools->mode, "PAINT");
}

TEST_F(StoresFixture, WatchersFireOnlyWhenTheirSelectionChanges) {
    int calls = 0;
    // The second argument picks the value to compare and the third runs when that value differs.
    auto c = state::watch({&s.menu}, [&] { return s.menu->inMainMenu; }, [&] { ++calls; });
    s.menu.setMenuScreen("new");  // another field
    s.menu.setInMainMenu(true);   // equal value
    EXPECT_EQ(calls, 0);
    s.menu.setInMainMenu(false);
    EXPECT_EQ(calls, 1);
    // Dropping the handle ends the watch: the next call really changes the value, yet the count
    // stays at 1.
    c.reset();
    s.menu.setInMainMenu(true);
    EXPECT_EQ(calls, 1);
}

TEST_F(StoresFixture, WholeStoreWatcherFiresOnEverySetterCall) {
    int calls = 0;
    auto c = state::watchAll(s.settings, [&] { ++calls; });
    s.settings.setDebug(true);
    // Same value again, and still counted, since watchAll compares no selection.
    s.settings.setDebug(true);
    EXPECT_EQ(calls, 2);
}

TEST_F(StoresFixture, ChangesInOneBatchReachAWatcherOnceWithEverythingApplied) {
    std::vector<std::tuple<std::string, bool>> seen;
    auto c = state::watch({&s.campaign, &s.menu},
                          [&] { return std::tuple(s.campaign->campaignId, s.menu->inMainMenu); },
                          [&] { seen.emplace_back(s.campaign->campaignId, s.menu->inMainMenu); });
    {
        // Delivery waits for the closing brace, where the batch is destroyed. Both setters have
        // run by then, so the callback reads the new values of both stores.
        state::Batch batch;  // what the event loop opens around one input event
        s.campaign.setCampaignId("original");
        s.menu.setInMainMenu(false);
        EXPECT_TRUE(seen.empty());
    }
    // ASSERT rather than EXPECT, because seen[0] below must not be read from an empty vector.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::tuple(std::string("original"), false));
}

TEST_F(StoresFixture, SetterCalledFromAWatcherIsDeliveredInTheSameFlush) {
    std::vector<std::string> order;
    auto a = state::watch({&s.init}, [&] { return s.init->initialized; }, [&] {
        // Recorded before the nested setter runs, so "init" comes first however soon the menu
        // watcher is called.
        order.push_back("init");
        s.menu.setMenuScreen("new");
    });
    auto b = state::watch({&s.menu}, [&] { return s.menu->menuScreen; }, [&] { order.push_back(s.menu->menuScreen); });
    // No batch is open here, so both callbacks must have run by the time this call returns.
    s.init.setInitialized(true);
    EXPECT_EQ(order, (std::vector<std::string>{"init", "new"}));
}

} // namespace
