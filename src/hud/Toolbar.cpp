/*
 * Steps a toolbar value to its successor and formats labels, keeping no state: the caller passes
 * the current value in and stores the result. Both steppers search a fixed list and return its
 * first entry when the value is the last one or is not found.
 */
#include "src/hud/Toolbar.hpp"

#include <algorithm>
#include <charconv>
#include <initializer_list>

namespace game {

double nextSpeed(double multiplier) {
    // Exact comparison works because the steps are whole numbers a double holds exactly; 3 is not
    // found and gives 1.
    const auto it = std::find(kSpeedLadder.begin(), kSpeedLadder.end(), multiplier);
    if (it == kSpeedLadder.end() || it + 1 == kSpeedLadder.end()) return kSpeedLadder.front();
    return *(it + 1);
}

std::string speedLabel(double multiplier) {
    // The shortest form of a double takes at most 24 characters, so 32 always suffice.
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), multiplier);
    return "x" + std::string(buf.data(), r.ptr);
}

namespace {

// The cycle must not be empty, since its first entry is the fallback.
std::string nextIn(std::initializer_list<std::string_view> cycle, std::string_view current) {
    const auto it = std::find(cycle.begin(), cycle.end(), current);
    if (it == cycle.end() || it + 1 == cycle.end()) return std::string(*cycle.begin());
    return std::string(*(it + 1));
}

} // namespace

std::string nextMode(std::string_view c) { return nextIn({"ENTITY", "TERRAIN", "PAINT"}, c); }
std::string nextEntityTool(std::string_view c) { return nextIn({"ADD", "REMOVE"}, c); }
std::string nextEntityKind(std::string_view c) { return nextIn({"NPC", "RESOURCE", "DWELLING", "WORKSHOP"}, c); }
std::string nextTerrainTool(std::string_view c) { return nextIn({"RISE", "LOWER", "SMOOTH", "FLATTEN"}, c); }
std::string nextPaintTool(std::string_view c) { return nextIn({"PAINT", "ERASE"}, c); }
std::string toolLabel(std::string_view value) { return value.empty() ? "(none)" : std::string(value); }

} // namespace game
