/*
 * Converts a dwelling's record to and from loose values and lists the entity's fields for access
 * by name.
 */
#include "src/entities/dwelling/DwellingEntity.hpp"

#include <array>

namespace game {

void to_json(Value& j, const DwellingInfo& d) {
    j = Value{{"health", d.health}, {"occupies", d.occupies}, {"cost", d.cost}};
    for (const auto& [name, value] : d.extra) j[name] = value;
}

void from_json(const Value& j, DwellingInfo& d) {
    // Filling a fresh record gives absent names their defaults (cost 4000, occupies 1) and leaves
    // `d` untouched if a get throws. Unknown names go to `extra`, which to_json writes back after
    // the three known fields.
    DwellingInfo out;
    for (const auto& [name, value] : j.items()) {
        if (name == "health") out.health = value.get<Range>();
        else if (name == "occupies") out.occupies = value.get<double>();
        else if (name == "cost") out.cost = value.get<double>();
        else out.extra[name] = value;
    }
    d = std::move(out);
}

std::span<const FieldAccess> DwellingEntity::fieldTable() {
    using D = DwellingEntity;
    static const std::array<FieldAccess, 6> table{
        optionalField<D, &D::region>("region"),      requiredField<D, &D::_position>("_position"),
        requiredField<D, &D::_rotation>("_rotation"), requiredField<D, &D::_velocity>("_velocity"),
        requiredField<D, &D::_scale>("_scale"),       requiredField<D, &D::dwelling>("dwelling"),
    };
    return table;
}

} // namespace game
