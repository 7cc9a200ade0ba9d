#pragma once
// The texts of the entity labels, apart from any drawing so that their formats can be checked.
#include "src/entities/npc/NPCEntity.hpp"
#include "src/entities/workshop/Effects.hpp"

#include <optional>
#include <string>

namespace game {

// A number in the shortest decimal form that reads back as the same number (8, -3.25, 0.001).
std::string shortestNumber(double v);
// A number with exactly `decimals` decimals, rounded to the nearest.
std::string fixedNumber(double v, int decimals);

// "hunger: 0.120 thirst: 0.050 ... " (3 decimals, a space after each).
std::string needsText(const Needs& needs);
// The same for the desires, with 4 decimals.
std::string desiresText(const Desires& desires);
// "No decisions." or "hunger [8,0,8]" (objective and the target's position).
std::string decisionText(const std::optional<Decision>& decision);
// "<name> | HP <health>, SAT <satisfaction>".
std::string nameLine(const std::string& name, const std::string& health, const std::string& satisfaction);
// The non-zero effects in record order: "hunger: -0.01 thirst: -0.01 ".
std::string effectsText(const Effects& effects);

} // namespace game
