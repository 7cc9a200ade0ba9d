#pragma once
// The rules of the campaign bars, apart from their drawing: the game-speed ladder of the region
// bar and the cycles of the tools bar.
#include <array>
#include <string>
#include <string_view>

namespace game {

// The game speeds the region bar offers, in order (no 16; the top is 768).
inline constexpr std::array<double, 10> kSpeedLadder{1, 2, 4, 8, 32, 64, 128, 256, 512, 768};

// The step after `multiplier`: the following one, and 1 after 768 or off the ladder.
double nextSpeed(double multiplier);
// "x" and the multiplier in its shortest decimal form ("x1", "x32", "x0.5").
std::string speedLabel(double multiplier);

// The tools bar's cycles: each gives the value after `current`; a value off the cycle leads to its
// first value.
std::string nextMode(std::string_view current);          // ENTITY, TERRAIN, PAINT
std::string nextEntityTool(std::string_view current);    // ADD, REMOVE
std::string nextEntityKind(std::string_view current);    // NPC, RESOURCE, DWELLING, WORKSHOP
std::string nextTerrainTool(std::string_view current);   // RISE, LOWER, SMOOTH, FLATTEN
std::string nextPaintTool(std::string_view current);     // PAINT, ERASE
// A tool button's label: the value, or "(none)" when the store holds none.
std::string toolLabel(std::string_view value);

} // namespace game
