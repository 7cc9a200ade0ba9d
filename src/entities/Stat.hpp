#pragma once
// A value with its per-tick change, and the named sets of them an NPC carries. Needs and desires
// are visited in record order by the simulation and the debug label.
#include "src/entities/Value.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace game {

struct Stat {
    double strength = 0;
    double current = 0;
    bool operator==(const Stat&) const = default;
};
GAME_VALUE_FIELDS(Stat, strength, current)

// Four named stats in a fixed order, readable by index on the hot path.
template <class Names>
struct StatSet {
    std::array<Stat, 4> stats{};
    static constexpr const std::array<std::string_view, 4>& names() { return Names::kNames; }
    Stat& operator[](std::size_t i) { return stats[i]; }
    const Stat& operator[](std::size_t i) const { return stats[i]; }
    // The index of `name`, or nothing when it is not one of the four.
    static std::optional<std::size_t> indexOf(std::string_view name) {
        for (std::size_t i = 0; i < 4; ++i)
            if (Names::kNames[i] == name) return i;
        return std::nullopt;
    }
    bool operator==(const StatSet&) const = default;
};

struct NeedNames {
    static constexpr std::array<std::string_view, 4> kNames{"hunger", "thirst", "shelter", "fatigue"};
};
struct DesireNames {
    static constexpr std::array<std::string_view, 4> kNames{"wealth", "status", "social", "entertainment"};
};

struct Needs : StatSet<NeedNames> {
    enum : std::size_t { hunger, thirst, shelter, fatigue };
};
struct Desires : StatSet<DesireNames> {
    enum : std::size_t { wealth, status, social, entertainment };
};

template <class Names>
void to_json(Value& j, const StatSet<Names>& s) {
    j = Value::object();
    for (std::size_t i = 0; i < 4; ++i) j[std::string(Names::kNames[i])] = s.stats[i];
}
template <class Names>
void from_json(const Value& j, StatSet<Names>& s) {
    for (std::size_t i = 0; i < 4; ++i) s.stats[i] = j.at(std::string(Names::kNames[i])).template get<Stat>();
}
inline void to_json(Value& j, const Needs& s) { to_json(j, static_cast<const StatSet<NeedNames>&>(s)); }
inline void from_json(const Value& j, Needs& s) { from_json(j, static_cast<StatSet<NeedNames>&>(s)); }
inline void to_json(Value& j, const Desires& s) { to_json(j, static_cast<const StatSet<DesireNames>&>(s)); }
inline void from_json(const Value& j, Desires& s) { from_json(j, static_cast<StatSet<DesireNames>&>(s)); }

} // namespace game
