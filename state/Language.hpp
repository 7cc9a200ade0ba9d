#pragma once
// The interface texts that follow the player's language. `currentLanguage()` is the table named by
// the settings store's `language`; a language with no table falls back to English.
#include <string>
#include <string_view>

namespace state {

struct LanguageTable {
    std::string_view _id;
    std::string_view _name;
    struct MainMenu {
        struct Buttons {
            std::string_view newGame, loadGame, settings, devGame, quitGame, start, load, save;
        } buttons;
    } mainmenu;
    struct Settings {
        struct Inputs {
            std::string_view musicVolume, musicVolumeDescription, sfxVolume, sfxVolumeDescription, debug,
                debugDescription, debugUnits, debugUnitsDescription, enabled, disabled, renderResolution,
                renderResolutionDescription, smaa, smaaDescription;
        } inputs;
    } settings;
    struct Time {
        struct TodNames {
            std::string_view morning, noon, afternoon, evening, night;
        } todNames;
    } time;
    struct Loaders {
        std::string_view loading;
    } loaders;
    // The host's update check: what a yes to the update offer says when the system's package manager
    // installed the game (nothing is downloaded then).
    struct Updates {
        std::string_view packageManager;
    } updates;
    // The play screen's button that resumes the saved journey.
    struct Journey {
        std::string_view continueJourney;
    } journey;
};

const LanguageTable& englishTable();
const LanguageTable& frenchTable();
// The table for `id` ("en", "fr"); English for any other id.
const LanguageTable& languageTable(std::string_view id);
// The table of the settings store's current `language`.
const LanguageTable& currentLanguage();

} // namespace state
