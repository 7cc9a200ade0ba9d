/*
 * Builds label strings from records without touching any drawing state. Numbers go through two
 * formatters: fixed decimals for needs and desires, shortest form for positions and effects. Both
 * use `std::to_chars`, so the decimal sign is a point whatever the locale.
 */
#include "src/entities/LabelTexts.hpp"

#include "src/entities/workshop/WorkshopEntity.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace game {

std::string shortestNumber(double v) {
    if (v == 0) return "0";  // also -0, as a reader of the label expects
    std::array<char, 32> buf{};
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}

std::string fixedNumber(double v, int decimals) {
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    return std::string(buf.data(), r.ptr);
}

namespace {

// `Set` must give four names and four stats under the same indices. A current value of 0.12 with 3
// decimals and the name hunger adds "hunger: 0.120 ", trailing space included.
template <class Set>
std::string statsText(const Set& set, int decimals) {
    std::string out;
    for (std::size_t i = 0; i < 4; ++i) {
        out += Set::names()[i];
        out += ": ";
        out += fixedNumber(set[i].current, decimals);
        out += ' ';
    }
    return out;
}

} // namespace

std::string needsText(const Needs& needs) { return statsText(needs, 3); }
std::string desiresText(const Desires& desires) { return statsText(desires, 4); }

std::string decisionText(const std::optional<Decision>& decision) {
    if (!decision) return "No decisions.";
    std::string out(decision->objective);
    out += " [";
    // A decision without a target keeps its brackets, as in "hunger []".
    if (decision->target) {
        const Vec3& p = decision->target->position;
        out += shortestNumber(p.x) + "," + shortestNumber(p.y) + "," + shortestNumber(p.z);
    }
    out += "]";
    return out;
}

std::string nameLine(const std::string& name, const std::string& health, const std::string& satisfaction) {
    return name + " | HP " + health + ", SAT " + satisfaction;
}

std::string effectsText(const Effects& effects) {
    std::string out;
    for (const auto& [name, value] : effects.entries()) {
        // Skips negative zero too; if every effect is zero the text is empty.
        if (value == 0) continue;
        out += name + ": " + shortestNumber(value) + " ";
    }
    return out;
}

} // namespace game
