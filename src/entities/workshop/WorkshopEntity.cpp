/*
 * Ties the five record names of a workshop to the members that hold them, all as required fields,
 * in one static table that the returned span can safely point into after the call.
 */
#include "src/entities/workshop/WorkshopEntity.hpp"

#include <array>

namespace game {

std::span<const FieldAccess> WorkshopEntity::fieldTable() {
    using W = WorkshopEntity;
    static const std::array<FieldAccess, 5> table{
        requiredField<W, &W::region>("region"),       requiredField<W, &W::position>("position"),
        requiredField<W, &W::rotation>("rotation"),   requiredField<W, &W::occupies>("occupies"),
        requiredField<W, &W::effects>("effects"),
    };
    return table;
}

} // namespace game
