// The placement tool behind the game view's input routing: pointer input over a bar goes to the
// interface, not to the view's surface, and a press the tool did not see never pairs with a
// release it does see.
#include "src/main/StageViews.hpp"

#include "engine/render/scene/Mesh.hpp"
#include "src/campaigns/closeup/EntityPlacementTool.hpp"
#include "src/entities/Worlds.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "state/Stores.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace game {
namespace {

// A 100 x 100 game view looking straight down at a ground plane; a bar lies over its bottom rows.
struct PlacementInput : ::testing::Test {
    StageViews views;
    core::Connection cameraHandle;
    std::shared_ptr<render::Mesh> ground;

    void SetUp() override {
        state::resetStores();
        auto& s = state::stores();
        s.init.setInitialized(true);
        s.campaign.setCampaignId("closeup_terrain_test");
        s.menu.setInMainMenu(false);
        s.region.setRegionId("close_up");
        views.gameView().resize({100, 100, 1});
        auto cam = std::make_shared<render::OrthographicCamera>(render::OrthographicCameraDesc{-50, 50, 50, -50, 0.1f, 100, 1});
        cam->position = {0, 10, 0};
        cam->rotation = {-std::numbers::pi / 2, 0, 0};
        cameraHandle = views.gameView().setDefaultCamera(cam);
        ground = std::make_shared<render::Mesh>(render::makePlane(200, 200), std::make_shared<render::BasicMaterial>());
        ground->rotation.x = -std::numbers::pi / 2;
        CameraFocus::setTarget(ground);
    }
    void TearDown() override {
        NPCWorld().clear();
        CameraFocus::setTarget(nullptr);
        state::resetStores();
    }
    // `overBar`: where the interface reports the pointer as its own.
    void button(Uint32 type, int x, int y, bool overBar) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        views.handleEvent(e, overBar);
    }
};

TEST_F(PlacementInput, OnlyAPressAndItsReleaseBothOnTheViewAddAnEntity) {
    constexpr bool kBar = true, kView = false;
    struct Press { int x, y; bool overBar; };
    struct Case {
        const char* what;
        std::vector<std::pair<Press, Press>> clicks;  // press, release
        std::size_t added;
    };
    const Case cases[] = {
        {"a click on the terrain", {{{40, 30, kView}, {40, 30, kView}}}, 1},
        {"a press on the bar released over the terrain", {{{40, 95, kBar}, {40, 30, kView}}}, 0},
        {"a press on the terrain released over the bar, then a press on the bar released over the terrain",
         {{{40, 30, kView}, {40, 95, kBar}}, {{40, 95, kBar}, {40, 30, kView}}}, 0},
        {"a press on the terrain released outside the window, then a press on the bar released over the terrain",
         {{{40, 30, kView}, {40, 130, kView}}, {{40, 95, kBar}, {40, 30, kView}}}, 0},
        {"a drag from the bar, then a click on the terrain", {{{40, 95, kBar}, {40, 30, kView}}, {{20, 20, kView}, {20, 20, kView}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPlacementTool tool(views.gameView());
        for (const auto& [press, release] : c.clicks) {
            button(SDL_MOUSEBUTTONDOWN, press.x, press.y, press.overBar);
            button(SDL_MOUSEBUTTONUP, release.x, release.y, release.overBar);
        }
        EXPECT_EQ(NPCWorld().size(), c.added);
        NPCWorld().clear();
    }
}

} // namespace
} // namespace game
