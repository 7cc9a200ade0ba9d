#pragma once
// An NPC record: a citizen with needs and desires, living in NPCWorld. The simulation (NPC unit)
// reads and writes `needs`, `desires`, `health`, `satisfaction`, `decision` and `position`.
#include "src/entities/Entity.hpp"
#include "src/entities/Stat.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class WorkshopEntity;

// What an NPC has set out to do: satisfy `objective` at `target`. Made afresh at each choice,
// never edited.
struct Decision {
    std::string_view objective;  // one of the static need or desire names
    bool isNeed = false;
    std::shared_ptr<WorkshopEntity> target;
    double threshold = 0;
    // Index of `objective` among the needs (isNeed) or the desires.
    std::size_t index = 0;
};
// Builds a decision, or nothing when `objective` names no need (isNeed) or desire.
std::optional<Decision> makeDecision(std::string_view objective, bool isNeed, std::shared_ptr<WorkshopEntity> target,
                                     double threshold);

// While an NPC has an action, the needs and desires it names move by its strengths instead of
// their own.
struct ActionEffect {
    std::string name;
    double strength = 0;
    bool operator==(const ActionEffect&) const = default;
};
struct Action {
    std::vector<ActionEffect> effects;
    bool operator==(const Action&) const = default;
};
void to_json(Value& j, const Action& a);
void from_json(const Value& j, Action& a);

struct Skills {
    double foraging = 0;
    double logging = 0;
    bool operator==(const Skills&) const = default;
};
GAME_VALUE_FIELDS(Skills, foraging, logging)

class NPCEntity final : public EntityOf<NPCEntity> {
public:
    static constexpr EntityKind kKind = EntityKind::NPC;
    static std::span<const FieldAccess> fieldTable();

    std::optional<std::string> region;
    std::string name;
    bool male = false;
    Vec3 position;
    Vec3 rotation;
    Stat health{0.01, 1};
    Stat satisfaction{0.001, 1};
    Stat age{0.001, 0};
    Needs needs;
    Desires desires;
    // Set later by the simulation or a creator; kept beside the needs and desires so that one tick
    // reads few cache lines (the record order of the fields is the field table's).
    std::optional<Decision> decision;
    std::optional<Action> action;
    Skills skills;
    double money = 0;
};

} // namespace game
