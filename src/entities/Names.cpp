/*
 * Composes names from fixed lists using the shared random source. The number and order of draws
 * are part of the behaviour, since each one advances that source for whatever draws next.
 */
#include "src/entities/Names.hpp"

#include "engine/core/Random.hpp"

namespace game {

// The array sizes are repeated in the header and must match the entries: a missing entry would
// compile as an empty name that can be drawn.
const std::array<std::string_view, 27> kFamilyNames{
    "Cicero",   "Caesar",     "Augustus", "Agrippa", "Antonius", "Brutus",    "Cassius",   "Crassus",  "Drusus",
    "Gallus",   "Germanicus", "Batiatus", "Pullo",   "Vorenus",  "Octavius",  "Fulmen",    "Glaber",   "Aemilius",
    "Aurelius", "Cornelius",  "Claudius", "Domitius", "Fabius",  "Fulvius",   "Julius",    "Livius",   "Lucius"};

// Marcus and Lucius each fill two of the 24 places, the other names one.
const std::array<std::string_view, 24> kMaleFirstNames{
    "Gaius",  "Lucius", "Marcus",  "Quintus", "Titus",  "Tiberius", "Publius", "Sextus",
    "Decimus", "Gnaeus", "Appius", "Aulus",   "Spurius", "Servius", "Vibius",  "Erastes",
    "Mascius", "Marcus", "Vulso",  "Volumnius", "Vitulus", "Posca", "Lucius",  "Nero"};

const std::array<std::string_view, 25> kFemaleFirstNames{
    "Aelia",   "Aemilia",  "Aurelia", "Cornelia", "Claudia", "Domitia", "Fabia",  "Fulvia",  "Julia",
    "Niobe",   "Livia",    "Lucretia", "Marcia",  "Minucia", "Octavia", "Pompeia", "Popillia", "Porcia",
    "Tullia",  "Valeria",  "Veturia", "Gaia",     "Vibia",   "Vipsania", "Lyde"};

std::string randomNomen() { return std::string(kFamilyNames[core::randomIndex(kFamilyNames.size())]); }

std::string randomRomanName(bool male, std::string_view family) {
    // A given family name skips this draw, so the call then makes one draw instead of two.
    std::string nomen = family.empty() ? randomNomen() : std::string(family);
    std::string_view first = male ? kMaleFirstNames[core::randomIndex(kMaleFirstNames.size())]
                                  : kFemaleFirstNames[core::randomIndex(kFemaleFirstNames.size())];
    return std::string(first) + ' ' + nomen;
}

} // namespace game
