/*
 * Implements field access by name over two stores: typed members reached through the kind's table,
 * and a map of further fields. The table is searched first, so a further field never takes a typed
 * field's name. Presence is also tracked in masks, which `set` and `erase` must keep in step with
 * the map because `mask` does not look into it.
 */
#include "src/entities/Entity.hpp"

namespace game {

void to_json(Value& j, const Vec3& v) { j = Value::array({v.x, v.y, v.z}); }

void from_json(const Value& j, Vec3& v) {
    if (!j.is_array() || j.size() != 3) throw Value::type_error::create(302, "a vector is three numbers", &j);
    v = Vec3{j.at(0).get<double>(), j.at(1).get<double>(), j.at(2).get<double>()};
}

Entity::Entity(EntityKind kind, std::span<const FieldAccess> fields) : kind_(kind), fields_(fields) {
    for (const auto& f : fields_)
        if (!f.present) requiredMask_ |= maskOf(f.bit);
}

const FieldAccess* Entity::typedField(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

bool Entity::has(std::string_view name) const {
    if (const auto* f = typedField(name)) {
        return f->present ? f->present(*this) : (erased_ & maskOf(f->bit)) == 0;
    }
    return extra_.find(name) != extra_.end();
}

ComponentMask Entity::mask() const {
    ComponentMask m = (requiredMask_ & ~erased_) | extraMask_;
    for (const auto& f : fields_)
        if (f.present && f.present(*this)) m |= maskOf(f.bit);
    return m;
}

std::optional<Value> Entity::get(std::string_view name) const {
    if (const auto* f = typedField(name)) {
        // Checked first because an optional member's getter dereferences it, which needs a value.
        if (!has(name)) return std::nullopt;
        return f->get(*this);
    }
    if (auto it = extra_.find(name); it != extra_.end()) return it->second;
    return std::nullopt;
}

bool Entity::set(std::string_view name, Value value) {
    if (const auto* f = typedField(name)) {
        // A refused value returns before the erased mark is cleared, so a deleted field stays
        // deleted.
        if (!f->set(*this, value)) return false;
        erased_ &= ~maskOf(f->bit);
        return true;
    }
    extraMask_ |= maskOf(componentBit(name));
    extra_.insert_or_assign(std::string(name), std::move(value));
    return true;
}

bool Entity::erase(std::string_view name) {
    if (const auto* f = typedField(name)) {
        if (!has(name)) return false;
        f->reset(*this);
        if (!f->present) erased_ |= maskOf(f->bit);
        return true;
    }
    auto it = extra_.find(name);
    if (it == extra_.end()) return false;
    extra_.erase(it);
    // `set` already gave the name a bit if one was free, so a lookup is enough; without a bit the
    // mask is 0 and nothing changes.
    extraMask_ &= ~maskOf(findComponentBit(name));
    return true;
}

} // namespace game
