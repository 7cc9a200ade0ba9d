/*
 * Keeps one constant table of interface texts per language and hands out references to them. The
 * lookup by id does the choosing, and the current language is that same lookup applied to the
 * settings store. The tables and the literals they view last for the whole run, so callers may
 * keep the references.
 */
#include "state/Language.hpp"

#include "state/Stores.hpp"

namespace state {
namespace {

// The Latin period names are the same in every language.
constexpr LanguageTable::Time kTodNames{{"Mane", "Meridies", "Nona hora", "Vespera", "Nox"}};

// Texts are matched to fields by position alone. Since the fields are all string views, two
// swapped entries still compile and simply show up in the wrong place, and a text left off the end
// of a group becomes empty. A new field therefore needs its text at the same position in every
// table.
constexpr LanguageTable kEnglish{
    "en",
    "English",
    {{"NEW GAME", "LOAD GAME", "SETTINGS", "DEV GAME", "QUIT", "Start", "Load", "Save"}},
    {{"Music volume", "Affects all the musics in the game.", "SFX volume",
      "Affects all the sound effects in the game.", "Debugging", "Enable or disable debugging features.",
      "Debug units", "Set the amount of randomly spawned units.", "Enabled", "Disabled", "Resolution scaling",
      "Sets the rendering resolution, 1 being the native resolution.", "SMAA",
      "Image-based antialiasing technique to remove jaggies."}},
    kTodNames,
    {"Loading, please wait..."},
    // updates
    {"Vellorian was installed by your system's package manager, so the game does not update itself. "
     "Please update it with your package manager (for example: sudo apt update && sudo apt upgrade)."},
    // journey
    {"Continue your Journey"},
};

// Note the two apostrophes: U+2019 in "d’unités" and "l’image", U+0027 in "l'échelle".
constexpr LanguageTable kFrench{
    "fr",
    "Français",
    {{"NOUVEAU JEU", "CHARGER LE JEU", "PARAMÈTRES", "JEU DEV", "QUITTER", "Démarrer", "Charger", "Sauvegarder"}},
    {{"Volume de la musique", "Affecte toutes les musiques du jeu.", "Volume des SFX",
      "Affecte tous les effets sonores du jeu.", "Débogage", "Activer ou désactiver les fonctionnalités de débogage.",
      "Unités de débogage", "Définir la quantité d\u2019unités générées aléatoirement.", "Activé", "Désactivé",
      "Mise à l'échelle de la résolution", "Définit la résolution de rendu, 1 étant la résolution native.", "SMAA",
      "Technique de lissage des contours basée sur l\u2019image pour éliminer les crénelures."}},
    kTodNames,
    {"Chargement, veuillez patienter..."},
    // updates
    {"Vellorian a été installé par le gestionnaire de paquets de votre système : le jeu ne se met donc pas "
     "à jour lui-même. Veuillez le mettre à jour avec votre gestionnaire de paquets (par exemple : "
     "sudo apt update && sudo apt upgrade)."},
    // journey
    {"Continuer votre voyage"},
};

} // namespace

const LanguageTable& englishTable() { return kEnglish; }
const LanguageTable& frenchTable() { return kFrench; }

// The match is exact and case-sensitive: "FR" or "fr-CA" gives English.
const LanguageTable& languageTable(std::string_view id) { return id == "fr" ? kFrench : kEnglish; }

// The setting is read on each call. A reference kept from an earlier call still names the old
// language after a switch, so fetch it again when the settings change.
const LanguageTable& currentLanguage() { return languageTable(stores().settings->language); }

} // namespace state
