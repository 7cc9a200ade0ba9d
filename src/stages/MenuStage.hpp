#pragma once
// The main menu over its 3D backdrop: the navigator, the card, and the menu's two looping sounds.
// It fades in over 1 s when the splash ends and otherwise shows and hides at once with `inMainMenu`.
// It also owns the menu keys: Escape / P toggle the menu while a campaign runs; 1, 2 and 3 open the
// play, settings and quit screens while the menu is shown.
#include "engine/core/EventLoop.hpp"
#include "engine/core/Signal.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/Transition.hpp"
#include "src/audio/AudioPlayer.hpp"
#include "src/audio/SoundBank.hpp"
#include "src/menu/screens/MainMenuContent.hpp"
#include "src/menu/screens/MainMenuNavigator.hpp"
#include "src/view/FrameLoop.hpp"

#include <functional>
#include <string_view>

namespace game {

class MenuStage {
public:
    static constexpr const char* kMenuLoop = "/assets/stage-worldloop-CUOOADeR.wav";
    static constexpr const char* kRegionTheme = "/assets/regiontheme-CLHZc3el.wav";
    // How often the stage looks whether its loops have been decoded, while they have not.
    static constexpr double kSoundsPollMs = 50;

    // `sounds` must outlive the stage.
    MenuStage(SoundBank& sounds, std::function<void(int)> exit);

    // A key press, by its name in lower case ("escape", "p", "1", ...).
    static void handleKey(std::string_view key);

    // "never" unless initialized and in the menu; then "always" with no campaign, "demand" with one.
    static FrameLoop frameLoop();
    // Shown (laid out) while `inMainMenu`; its opacity fades in once `initialized`.
    static bool shown();
    float opacity(double nowMs) const { return fade_.value(nowMs); }

    // Draws the navigator and the card over the window (the backdrop view is drawn by the caller
    // beneath the interface layer).
    void draw(const ui::Rect& window);

    AudioPlayer& audio() { return audio_; }
    MainMenuContent& content() { return content_; }

private:
    void rebuild();
    void setSounds();

    SoundBank& sounds_;
    AudioPlayer audio_;
    MainMenuNavigator navigator_;
    MainMenuContent content_;
    ui::Transition fade_{0.0f, 1000, ui::kEase};
    core::Connection watch_, shownWatch_;
    core::Timer soundsPending_;
};

} // namespace game
