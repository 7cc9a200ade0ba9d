#pragma once
// The play screen: continue the running campaign, or start the main campaign or (while debugging)
// one of the development scenes. Starting one sets the campaign and hides the menu.
#include "engine/ui/Widgets.hpp"
#include "src/menu/widgets/MenuStyle.hpp"

#include <string_view>
#include <vector>

namespace game {

class PlayMenu {
public:
    struct Campaign {
        std::string_view label;
        std::string_view id;
    };
    static constexpr Campaign kMain{"Begin your Journey", "original"};
    static constexpr Campaign kDevelopment[] = {
        {"Color Calibration", "demo"},
        {"Loading Screen", "loading_test"},
        {"Terrain Editor", "terrain_editor"},
        {"Close-up Terrain Test", "closeup_terrain_test"},
        {"Texture Test", "texture"},
    };

    // Sets `campaignId`, then hides the menu; the open screen stays as it is.
    static void choose(std::string_view campaignId);
    // Back to the running campaign, unchanged.
    static void resume();
    // Starts the main campaign from the saved journey.
    static void continueJourney();

    // What the screen offers now: "Continue" while a campaign runs; the development scenes while
    // debugging.
    static bool offersContinue();
    // "Continue your Journey": while a checked journey is saved and the main campaign is not running
    // (then "Continue" goes back to it, and its journey is the one just saved).
    static bool offersJourney();
    static std::vector<Campaign> campaigns();

    void draw(ui::Flow& body);

private:
    menu::ContentButtons buttons_;
};

} // namespace game
