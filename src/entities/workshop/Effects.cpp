/*
 * Keeps named effect values in two forms that set() updates together: a list in first-set order,
 * and slots with a bit mask for names that Needs or Desires know.
 */
#include "src/entities/workshop/Effects.hpp"

namespace game {

Effects::Effects(std::initializer_list<Entry> entries) {
    for (const auto& [name, value] : entries) set(name, value);
}

void Effects::set(std::string name, double value) {
    // Desires start at slot 4: the desire with index 1 lands in slot 5 and sets mask bit 32. A
    // name neither set knows keeps -1 and goes into the list only.
    int slot = -1;
    if (auto i = Needs::indexOf(name)) slot = static_cast<int>(*i);
    else if (auto d = Desires::indexOf(name)) slot = 4 + static_cast<int>(*d);
    if (slot >= 0) {
        bySlot_[static_cast<std::size_t>(slot)] = value;
        present_ |= 1u << slot;
    }
    for (auto& e : entries_) {
        if (e.first == name) {
            // A repeated name takes the new value but keeps its first place in the list.
            e.second = value;
            return;
        }
    }
    entries_.emplace_back(std::move(name), value);
}

std::optional<double> Effects::get(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.first == name) return e.second;
    return std::nullopt;
}

void to_json(Value& j, const Effects& e) {
    j = Value::object();
    for (const auto& [name, value] : e.entries()) j[name] = value;
}

void from_json(const Value& j, Effects& e) {
    if (!j.is_object()) throw Value::type_error::create(302, "effects are an object of numbers", &j);
    Effects out;
    for (const auto& [name, value] : j.items()) out.set(name, value.get<double>());
    e = std::move(out);
}

} // namespace game
