#pragma once
// The campaign being played: its 3D view and, while the menu is hidden, its interface. Shown once
// the game is initialized and a campaign is chosen. The view runs ("always") only while the menu is
// hidden; otherwise the game is `paused` and the view keeps its last picture. The stage decides what
// the view holds and how it runs; the root drives the view itself.
#include "engine/core/Signal.hpp"
#include "engine/ui/Layout.hpp"
#include "src/campaigns/CampaignRegistry.hpp"
#include "src/view/FrameLoop.hpp"

#include <memory>
#include <string>

namespace game {

class GameStage {
public:
    GameStage(const CampaignRegistry& registry, CampaignContext context);

    static bool shown();
    static bool paused();
    static FrameLoop frameLoop() { return paused() ? FrameLoop::Never : FrameLoop::Always; }

    // The id whose scene is built now ("" for none or an unknown id), and the scene itself.
    const std::string& sceneId() const { return sceneId_; }
    CampaignScene* scene() const { return scene_.get(); }
    // How many times a scene has been built (a campaign chosen again is built anew).
    int builds() const { return builds_; }

    // True while the chosen campaign's scene is still loading (the loading scene stands in).
    bool loading() const { return scene_ && !scene_->ready(); }
    // The campaign's interface layer, while the menu is hidden.
    void drawInterface(const ui::Rect& window);
    // The game is about to end: the campaign saves what it keeps.
    void beforeExit() {
        if (scene_) scene_->beforeExit();
    }

private:
    void sync();

    const CampaignRegistry& registry_;
    CampaignContext context_;
    std::string campaignId_;
    std::string sceneId_;
    std::unique_ptr<CampaignScene> scene_;
    int builds_ = 0;
    core::Connection watch_;
};

} // namespace game
