#pragma once
// A workshop: a building whose effects satisfy (negative) or worsen (positive) the needs and
// desires of the NPCs that stand at it. Lives in WorkshopWorld.
#include "src/entities/Entity.hpp"
#include "src/entities/workshop/Effects.hpp"

#include <string>

namespace game {

struct Occupies {
    double current = 0;
    double max = 10;
    bool operator==(const Occupies&) const = default;
};
GAME_VALUE_FIELDS(Occupies, current, max)

class WorkshopEntity final : public EntityOf<WorkshopEntity> {
public:
    static constexpr EntityKind kKind = EntityKind::Workshop;
    static std::span<const FieldAccess> fieldTable();

    std::string region;
    Vec3 position;
    Vec3 rotation;
    Occupies occupies;
    Effects effects{{"fatigue", 0}, {"hunger", 0},  {"thirst", 0}, {"entertainment", 0},
                    {"social", 0},  {"shelter", 0}, {"status", 0}};
};

} // namespace game
