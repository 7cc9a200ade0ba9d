#pragma once
// Roman names for NPCs.
#include <array>
#include <string>
#include <string_view>

namespace game {

// An entry listed twice is twice as likely to be drawn.
extern const std::array<std::string_view, 27> kFamilyNames;
extern const std::array<std::string_view, 24> kMaleFirstNames;
extern const std::array<std::string_view, 25> kFemaleFirstNames;

// A family name drawn from kFamilyNames.
std::string randomNomen();
// First name (from the male or the female list), a space, then `family`, or a drawn family name
// when `family` is empty (that draw comes first). Women take the family name unchanged.
std::string randomRomanName(bool male, std::string_view family = {});

} // namespace game
