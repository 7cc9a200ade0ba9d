#pragma once
#include "engine/render/textures/OverlayImage.hpp"
// The game's root: the game stage at the bottom, the menu stage over it and, until the game is
// initialized, the splash on top; the interface layer and, while debugging, the frame statistics
// panel above all. It routes the window's input: ImGui first, then the splash's dismissal and the
// menu keys, which act on every key press (a text field with the focus keeps the digits it types).
// The menu keys are read after the frame that handed the key to the interface, so a key typed just
// after the click that focused a field is judged with the field focused, as the player sees it.
#include "engine/assets/AssetLoader.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/ui/Overlay.hpp"
#include "src/audio/SoundBank.hpp"
#include "src/campaigns/CampaignRegistry.hpp"
#include "src/hud/FrameStatsPanel.hpp"
#include "src/main/GameRoot.hpp"
#include "src/main/StageViews.hpp"
#include "src/packages/PackageServices.hpp"
#include "src/stages/GameStage.hpp"
#include "src/stages/MenuStage.hpp"
#include "src/stages/SplashStage.hpp"

#include <memory>

namespace game {

class App final : public GameRoot {
public:
    static constexpr const char* kFontKey = "/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf";
    static constexpr const char* kMarbleKey = "/assets/marble-darkgreen-D46t2rlS.png";

    explicit App(HostContext& context);
    ~App() override;

    void handleEvent(const SDL_Event& event) override;
    void drawFrame(const core::FrameTiming& timing) override;
    void beforeExit() override;

private:
    void buildStages();
    ui::Rect windowRect() const;

    HostContext& context_;
    assets::AssetLoader loader_;      // models and textures, cached by key for the whole run
    PackageServices packages_;        // package entries and the texture cache by URL
    // The marble behind the campaign bars, uploaded for the overlay once decoded.
    assets::TextureHandle marble_;
    std::unique_ptr<render::OverlayImage> marbleImage_;
    void* marbleId_ = nullptr;
    audio::AudioDevice audioDevice_;  // before every sound, gone after the last
    SoundBank sounds_;                // decoded once for the run, shared by every stage and scene
    ui::Overlay overlay_;
    CampaignRegistry registry_;
    std::unique_ptr<StageViews> views_;
    std::unique_ptr<GameStage> game_;
    std::unique_ptr<MenuStage> menu_;
    std::unique_ptr<SplashStage> splash_;
    FrameStatsPanel stats_;
    bool firstFrameShown_ = false;
};

} // namespace game
