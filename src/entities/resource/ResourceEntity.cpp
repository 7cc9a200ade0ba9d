/*
 * Converts a site's stocks to and from JSON and lists the entity's fields by name. Extra fields
 * sit beside "resources" at the same level, so an unknown field that is read in is written out
 * again under its own name.
 */
#include "src/entities/resource/ResourceEntity.hpp"

#include <array>

namespace game {

void to_json(Value& j, const ResourceInfo& r) {
    Value stocks = Value::object();
    for (const auto& [name, stock] : r.resources) stocks[name] = stock;
    j = Value{{"resources", stocks}};
    for (const auto& [name, value] : r.extra) j[name] = value;
}

void from_json(const Value& j, ResourceInfo& r) {
    // Filled aside and moved in last, so a throw while reading leaves `r` as it was.
    ResourceInfo out;
    for (const auto& [name, value] : j.items()) {
        if (name == "resources") {
            // `out` starts with the four default stocks: they remain when the key is absent, while
            // an empty object here leaves none.
            out.resources.clear();
            for (const auto& [stock, fields] : value.items()) out.resources.emplace_back(stock, fields.get<ResourceStock>());
        } else {
            out.extra[name] = value;
        }
    }
    r = std::move(out);
}

std::span<const FieldAccess> ResourceEntity::fieldTable() {
    using R = ResourceEntity;
    static const std::array<FieldAccess, 6> table{
        optionalField<R, &R::region>("region"),      requiredField<R, &R::_position>("_position"),
        requiredField<R, &R::_rotation>("_rotation"), requiredField<R, &R::_velocity>("_velocity"),
        requiredField<R, &R::_scale>("_scale"),       requiredField<R, &R::resource>("resource"),
    };
    return table;
}

} // namespace game
