/*
 * Keeps one scene in step with the campaign id in the stores. A watch on that id calls sync, which
 * drops the old scene and asks the registry for the next. The registry is held by reference, so it
 * must outlive the stage.
 */
#include "src/stages/GameStage.hpp"

#include "engine/ui/Widgets.hpp"
#include "state/Stores.hpp"

namespace game {

GameStage::GameStage(const CampaignRegistry& registry, CampaignContext context)
    : registry_(registry), context_(context) {
    auto& s = state::stores();
    watch_ = state::watch({&s.campaign}, [&s] { return s.campaign->campaignId; }, [this] { sync(); });
    sync();
}

bool GameStage::shown() {
    const auto& s = state::stores();
    return s.init->initialized && !s.campaign->campaignId.empty();
}

bool GameStage::paused() {
    const auto& s = state::stores();
    return !s.init->initialized || s.menu->inMainMenu;
}

void GameStage::sync() {
    const std::string& id = state::stores().campaign->campaignId;
    if (id == campaignId_) return;
    // Stored before the build, so an id that gives no scene is not looked up again until the id
    // changes.
    campaignId_ = id;
    // The old scene goes before the new one is built, so two campaigns never hold the worlds at once.
    scene_.reset();
    sceneId_.clear();
    if (id.empty()) return;
    scene_ = registry_.build(id, context_);
    if (scene_) {
        sceneId_ = id;
        ++builds_;
    }
}

void GameStage::drawInterface(const ui::Rect& window) {
    if (!shown() || !scene_ || state::stores().menu->inMainMenu) return;
    scene_->drawInterface(window);
}

} // namespace game
