#include "src/main/StageViews.hpp"

#include "engine/platform/KeyModifiers.hpp"
#include "src/stages/MenuStage.hpp"

namespace game {
namespace {
// The menu's view may go down to a tenth of its scale and recovers after 200 ms; the half-resolution
// floor of the adaptation comes first. The game view keeps the default record.
constexpr PerformanceRecord kMenuPerformance{.current = 1, .min = 0.1, .max = 1, .debounceMs = 200};
} // namespace

StageViews::StageViews(assets::AssetLoader* loader)
    : gameView_({.frameloop = FrameLoop::Never}), menuView_({.frameloop = FrameLoop::Never, .performance = kMenuPerformance}) {
    menuLoading_ = std::make_unique<CanvasLoading>(menuView_);
    backdropLoader_ = loader;
    if (loader) MainMenuScene::assetsSettled(*loader);  // starts the loads now
    clockUpdate_ = gameView_.onUpdate([this](double dt) { clock_.update(dt, GameStage::paused()); });
}

void StageViews::handleEvent(const SDL_Event& event, bool pointerOverInterface) {
    // Every key event counts for the modifiers, also those of the view that is not shown.
    platform::noteKeyModifiers(event);
    const bool pointer = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                         event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
    if (pointer && pointerOverInterface) {
        // Over a bar the pointer belongs to the interface: the view's surface and nodes do not see
        // it, but its window-wide listeners do, so a drag or a press they follow ends where the
        // player lets go (a release over a bar must not leave a press standing).
        if (MenuStage::shown()) menuView_.windowEvents().emit(event);
        else if (GameStage::shown()) gameView_.windowEvents().emit(event);
        return;
    }
    if (MenuStage::shown()) menuView_.handleEvent(event);
    else if (GameStage::shown()) gameView_.handleEvent(event);
}

void StageViews::draw(const core::FrameTiming& timing, const ViewSize& size, const GameStage& game) {
    // The loading scene stands in the game view while the chosen campaign loads.
    if (game.loading() && !gameLoading_) gameLoading_ = std::make_unique<CanvasLoading>(gameView_);
    if (!game.loading() && gameLoading_) gameLoading_.reset();

    // The backdrop's scene is made once its assets have loaded (the cliff model is preloaded at
    // start), and then replaces the loading scene for the rest of the run.
    if (backdropLoader_ && !menuBackdrop_ && MainMenuScene::assetsSettled(*backdropLoader_)) {
        menuLoading_.reset();
        menuBackdrop_ = std::make_unique<MainMenuScene>(menuView_, *backdropLoader_);
        menuView_.invalidate();
    }

    gameView_.setFrameloop(GameStage::frameLoop());
    menuView_.setFrameloop(MenuStage::frameLoop());
    if (GameStage::shown()) gameView_.frame(timing, size);
    if (MenuStage::shown()) menuView_.frame(timing, size);
}

} // namespace game
