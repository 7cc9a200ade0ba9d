#pragma once
// An entity record: named fields, shared by identity (EntityPtr). A component is present when the
// record has a field of that name.
//
// Each kind is one struct with its fields as typed members (the simulation reads them directly);
// the kind describes those fields by name in a FieldAccess table so that queries, `get`, `set` and
// `erase` treat typed and further fields alike. Further fields live in `extra()`.
#include "src/entities/ComponentRegistry.hpp"
#include "src/entities/Value.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace game {

enum class EntityKind : std::uint8_t { Record, NPC, Resource, Dwelling, Workshop };

class Entity;
using EntityPtr = std::shared_ptr<Entity>;

// One typed field of a kind, by name. `present` is null for fields every record of the kind has
// (until erased); `set` returns false, changing nothing, when the value does not fit the field.
struct FieldAccess {
    std::string_view name;
    int bit = kNoComponentBit;
    bool (*present)(const Entity&) = nullptr;
    Value (*get)(const Entity&) = nullptr;
    bool (*set)(Entity&, const Value&) = nullptr;
    void (*reset)(Entity&) = nullptr;
};

class Entity {
public:
    Entity() = default;
    Entity(const Entity&) = default;
    Entity& operator=(const Entity&) = default;
    virtual ~Entity() = default;

    EntityKind kind() const { return kind_; }

    bool has(std::string_view name) const;
    // Bits of the present components that have a bit (see ComponentRegistry).
    ComponentMask mask() const;
    // The field's value, or nothing when it is absent.
    std::optional<Value> get(std::string_view name) const;
    // Sets a field. A typed field takes the value only when it fits (false otherwise, nothing
    // changed); any other name becomes a further field.
    bool set(std::string_view name, Value value);
    // Deletes a field; false when it was absent.
    bool erase(std::string_view name);

    const Fields& extra() const { return extra_; }

    // Another record with the same fields (a different entity).
    virtual EntityPtr clone() const { return std::make_shared<Entity>(*this); }

protected:
    Entity(EntityKind kind, std::span<const FieldAccess> fields);

private:
    const FieldAccess* typedField(std::string_view name) const;

    EntityKind kind_ = EntityKind::Record;
    std::span<const FieldAccess> fields_;
    ComponentMask requiredMask_ = 0;  // typed fields without `present`
    ComponentMask erased_ = 0;        // required typed fields that were deleted
    ComponentMask extraMask_ = 0;
    Fields extra_;
};

// Copying a record of kind T for the query views that `removeComponent` evaluates.
template <class T>
class EntityOf : public Entity {
public:
    EntityPtr clone() const override { return std::make_shared<T>(static_cast<const T&>(*this)); }

protected:
    EntityOf() : Entity(T::kKind, T::fieldTable()) {}
};

// The record as kind T, or null when it is of another kind.
template <class T>
std::shared_ptr<T> entityAs(const EntityPtr& e) {
    return e && e->kind() == T::kKind ? std::static_pointer_cast<T>(e) : nullptr;
}
template <class T>
const T* entityAs(const Entity* e) {
    return e && e->kind() == T::kKind ? static_cast<const T*>(e) : nullptr;
}

// FieldAccess for a member that every record of the kind has.
template <class T, auto Member>
FieldAccess requiredField(std::string_view name) {
    using M = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
    return FieldAccess{
        name, componentBit(name), nullptr,
        [](const Entity& e) { return Value(static_cast<const T&>(e).*Member); },
        [](Entity& e, const Value& v) {
            try {
                static_cast<T&>(e).*Member = v.template get<M>();
                return true;
            } catch (const Value::exception&) {
                return false;
            }
        },
        [](Entity& e) { static_cast<T&>(e).*Member = M{}; }};
}

// FieldAccess for a std::optional member: present while it holds a value.
template <class T, auto Member>
FieldAccess optionalField(std::string_view name) {
    using M = typename std::remove_cvref_t<decltype(std::declval<T&>().*Member)>::value_type;
    return FieldAccess{
        name, componentBit(name), [](const Entity& e) { return (static_cast<const T&>(e).*Member).has_value(); },
        [](const Entity& e) { return Value(*(static_cast<const T&>(e).*Member)); },
        [](Entity& e, const Value& v) {
            try {
                static_cast<T&>(e).*Member = v.template get<M>();
                return true;
            } catch (const Value::exception&) {
                return false;
            }
        },
        [](Entity& e) { (static_cast<T&>(e).*Member).reset(); }};
}

} // namespace game
