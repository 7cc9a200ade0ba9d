#pragma once
// A workshop's effects: per need or desire name, the change applied to an NPC standing at it on
// each decision tick. Kept in record order; the values of the eight need and desire names are
// also held by index so that the simulation's lookups need no string work.
#include "src/entities/Stat.hpp"

#include <string>
#include <utility>
#include <vector>

namespace game {

class Effects {
public:
    using Entry = std::pair<std::string, double>;
    Effects() = default;
    Effects(std::initializer_list<Entry> entries);

    // Replaces the value of a name already held (keeping its place) or appends it.
    void set(std::string name, double value);
    std::optional<double> get(std::string_view name) const;
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    // Hot path: the effect for need i or desire i, if the record names it.
    std::optional<double> need(std::size_t i) const { return lookup(i); }
    std::optional<double> desire(std::size_t i) const { return lookup(4 + i); }

    bool operator==(const Effects& o) const { return entries_ == o.entries_; }

private:
    std::optional<double> lookup(std::size_t slot) const {
        if (!(present_ & (1u << slot))) return std::nullopt;
        return bySlot_[slot];
    }
    std::vector<Entry> entries_;
    std::array<double, 8> bySlot_{};
    unsigned present_ = 0;
};

void to_json(Value& j, const Effects& e);
void from_json(const Value& j, Effects& e);

} // namespace game
