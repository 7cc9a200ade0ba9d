/*
 * Builds decisions, converts actions to and from loose values, and lists the NPC record's fields
 * for access by name.
 */
#include "src/entities/npc/NPCEntity.hpp"

#include "src/entities/workshop/WorkshopEntity.hpp"

#include <array>

namespace game {

std::optional<Decision> makeDecision(std::string_view objective, bool isNeed, std::shared_ptr<WorkshopEntity> target,
                                     double threshold) {
    // The name is looked up only in the set isNeed picks: "thirst" as a need gives index 1, as a
    // desire nothing.
    auto index = isNeed ? Needs::indexOf(objective) : Desires::indexOf(objective);
    if (!index) return std::nullopt;
    // Decision keeps a string_view, so it takes the static table's name; a view of the caller's
    // text could outlive that text.
    const auto name = isNeed ? Needs::names()[*index] : Desires::names()[*index];
    return Decision{name, isNeed, std::move(target), threshold, *index};
}

void to_json(Value& j, const Action& a) {
    Value effects = Value::object();
    // Keyed by name, so when two effects share a name the later strength replaces the earlier.
    for (const auto& e : a.effects) effects[e.name] = Value{{"strength", e.strength}};
    j = Value{{"effects", effects}};
}

void from_json(const Value& j, Action& a) {
    // at() throws when "effects" or a "strength" is absent; `a` is assigned only once the whole
    // action has been read.
    Action out;
    for (const auto& [name, entry] : j.at("effects").items())
        out.effects.push_back({name, entry.at("strength").get<double>()});
    a = std::move(out);
}

namespace {

// A decision refers to a workshop record, which has no loose form: it is read as its plain
// fields and can only be set through the typed member.
FieldAccess decisionField() {
    return FieldAccess{
        "decision", componentBit("decision"),
        [](const Entity& e) { return static_cast<const NPCEntity&>(e).decision.has_value(); },
        [](const Entity& e) {
            // The optional is dereferenced without a test, so this getter may run only while the
            // presence check above it holds.
            const auto& d = *static_cast<const NPCEntity&>(e).decision;
            return Value{{"objective", d.objective}, {"isNeed", d.isNeed}, {"threshold", d.threshold}};
        },
        [](Entity&, const Value&) { return false; },
        [](Entity& e) { static_cast<NPCEntity&>(e).decision.reset(); }};
}

} // namespace

std::span<const FieldAccess> NPCEntity::fieldTable() {
    using N = NPCEntity;
    // The order here is the record's field order, not that of the class members, where `decision`
    // and `action` come before `skills`. The table is static, so the returned span stays valid.
    static const std::array<FieldAccess, 14> table{
        optionalField<N, &N::region>("region"),
        requiredField<N, &N::name>("name"),
        requiredField<N, &N::male>("male"),
        requiredField<N, &N::position>("position"),
        requiredField<N, &N::rotation>("rotation"),
        requiredField<N, &N::health>("health"),
        requiredField<N, &N::satisfaction>("satisfaction"),
        requiredField<N, &N::age>("age"),
        requiredField<N, &N::needs>("needs"),
        requiredField<N, &N::desires>("desires"),
        requiredField<N, &N::skills>("skills"),
        requiredField<N, &N::money>("money"),
        decisionField(),
        optionalField<N, &N::action>("action"),
    };
    return table;
}

} // namespace game
