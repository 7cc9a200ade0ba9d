#pragma once
// The two 3D views of the stages and what stands in them: the game stage's view holds the chosen
// campaign's scene (with the loading scene standing in while it loads), the menu stage's view the
// backdrop (the loading scene until its models and maps have loaded). The game view also advances the game clock,
// before any campaign's own updates, and not while the game is paused. The stages decide how each view runs; this
// drives the views each frame in stacking order.
#include "src/clock/ClockUpdater.hpp"
#include "src/loading/CanvasLoading.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"
#include "src/stages/GameStage.hpp"
#include "src/view/SceneView.hpp"

#include <memory>

namespace game {

class StageViews {
public:
    // Without a loader the menu view keeps the loading scene (tools and tests without assets).
    explicit StageViews(assets::AssetLoader* loader = nullptr);

    SceneView& gameView() { return gameView_; }
    SceneView& menuView() { return menuView_; }

    // Input for the views: the game view while the campaign runs, the menu view while it is shown.
    void handleEvent(const SDL_Event& event, bool pointerOverInterface);
    // Brings the stand-ins and frame loops in line with the stores, then draws the shown views.
    void draw(const core::FrameTiming& timing, const ViewSize& size, const GameStage& game);

    bool gameStandIn() const { return gameLoading_ != nullptr; }
    bool menuStandIn() const { return menuLoading_ != nullptr; }

private:
    SceneView gameView_;
    SceneView menuView_;
    std::unique_ptr<CanvasLoading> gameLoading_;
    std::unique_ptr<CanvasLoading> menuLoading_;
    std::unique_ptr<MainMenuScene> menuBackdrop_;
    assets::AssetLoader* backdropLoader_ = nullptr;
    ClockUpdater clock_;
    core::Connection clockUpdate_;
};

} // namespace game
