// The campaign bars driven as a player drives them: a click swept across each bar, from the left
// edge to the right, one click per step from the same start, each reporting what it changed in the
// stores. The bars' order, their labels' widths and each button's setter are all in the outcome.
#include "src/hud/CampaignInterface.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"
#include "tests/support/HeadlessUi.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace game {
namespace {

constexpr float kW = 1280, kH = 720;

// The store fields the bars set.
struct Snapshot {
    std::remove_cvref_t<decltype(state::stores().region.state())> region;
    std::remove_cvref_t<decltype(state::stores().time.state())> time;
    std::remove_cvref_t<decltype(state::stores().menu.state())> menu;
    state::ToolsState tools;
    static Snapshot now() {
        const auto& s = state::stores();
        return {s.region.state(), s.time.state(), s.menu.state(), s.tools.state()};
    }
};

// What a click changed, as "field value".
std::vector<std::string> changes(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> out;
    auto note = [&](bool changed, const std::string& what) {
        if (changed) out.push_back(what);
    };
    const auto &t0 = before.tools, &t1 = after.tools;
    note(before.region.regionId != after.region.regionId, "regionId \"" + after.region.regionId + "\"");
    note(before.time.timeMultiplier != after.time.timeMultiplier,
         "timeMultiplier " + std::to_string(int(after.time.timeMultiplier)));
    note(before.menu.inMainMenu != after.menu.inMainMenu, std::string("inMainMenu ") + (after.menu.inMainMenu ? "on" : "off"));
    note(t0.mode != t1.mode, "mode " + t1.mode);
    note(t0.entity.activeTool != t1.entity.activeTool, "entity tool " + t1.entity.activeTool);
    note(t0.entity.activeEntity != t1.entity.activeEntity, "entity kind " + t1.entity.activeEntity);
    note(t0.terrain.activeTool != t1.terrain.activeTool, "terrain tool " + t1.terrain.activeTool);
    note(t0.paint.activeTool != t1.paint.activeTool, "paint tool " + t1.paint.activeTool);
    return out;
}

struct CampaignBars : ::testing::Test {
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    testing_ui::HeadlessUi ui{kW, kH};

    // Clicks every 6 px along the line y, each from the state `start` sets, and lists what the
    // clicks changed from left to right (a button wide enough for several clicks counted once).
    std::vector<std::string> sweep(float y, const std::function<void()>& start, const std::function<void()>& draw) {
        std::vector<std::string> seen;
        std::string last;
        for (float x = 2; x < kW; x += 6) {
            testsupport::resetProcessState();
            start();
            const Snapshot before = Snapshot::now();
            ui.click(x, y, draw);
            ui.pointer(-100, -100);  // away, so the next click starts unhovered
            ui.frame(draw);
            std::string what;
            for (const auto& c : changes(before, Snapshot::now())) what += (what.empty() ? "" : ", ") + c;
            if (!what.empty() && what != last) seen.push_back(what);
            last = what;
        }
        return seen;
    }
};

TEST_F(CampaignBars, TopBarButtonsFromLeftToRight) {
    CampaignInterface bars;
    auto draw = [&] { bars.draw({0, 0, kW, kH}); };
    const float y = CampaignInterface::kBarHeight / 2;
    // RegionUI: the clock, the speed button, "World".
    EXPECT_EQ(sweep(y, [] { state::stores().region.setRegionId("dev"); }, draw),
              (std::vector<std::string>{"timeMultiplier 2", "regionId \"\""}));
    EXPECT_EQ(sweep(y, [] {
                  state::stores().region.setRegionId("dev");
                  state::stores().time.setTimeMultiplier(768);
              }, draw),
              (std::vector<std::string>{"timeMultiplier 1", "regionId \"\""}));
    // WorldUI: the clock and "Main".
    EXPECT_EQ(sweep(y, [] { state::stores().menu.setInMainMenu(false); }, draw),
              (std::vector<std::string>{"inMainMenu on"}));
    // Below the bar the pointer reaches the view: no button there.
    EXPECT_EQ(sweep(CampaignInterface::kBarHeight + 4, [] { state::stores().region.setRegionId("dev"); }, draw),
              std::vector<std::string>{});
}

TEST_F(CampaignBars, ToolsBarButtonsFromLeftToRight) {
    ToolsInterface bars;
    auto draw = [&] { bars.draw({0, 0, kW, kH}); };
    const float y = kH - 28;
    struct Case {
        const char* mode;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"ENTITY", {"mode TERRAIN", "entity tool REMOVE", "entity kind RESOURCE", "inMainMenu on"}},
        {"TERRAIN", {"mode PAINT", "terrain tool LOWER", "inMainMenu on"}},
        {"PAINT", {"mode ENTITY", "paint tool ERASE", "inMainMenu on"}},
        {"", {"mode ENTITY", "inMainMenu on"}},  // no mode: only the mode button and "Main"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string mode = c.mode;
        EXPECT_EQ(sweep(y, [&] {
                      state::stores().menu.setInMainMenu(false);
                      state::stores().tools.setMode(mode);
                  }, draw),
                  c.buttons);
    }
}

} // namespace
} // namespace game
