/*
 * Moves an NPC in a straight line over the x-z plane, after a run of early exits that leave its
 * position untouched.
 */
#include "src/entities/npc/Walking.hpp"

#include "src/entities/workshop/WorkshopEntity.hpp"

#include <cmath>

namespace game {

bool walkStep(NPCEntity& npc, double timeMultiplier) {
    if (!npc.decision || !npc.decision->target) return false;
    const auto& target = *npc.decision->target;
    if (!target.has("position")) return false;
    const double dx = target.position.x - npc.position.x;
    const double dz = target.position.z - npc.position.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    // Written as a negation so that a NaN length stops here too; beyond it the divisions by length
    // cannot meet zero.
    if (!(length > kStopDistance)) return false;
    const double step = kWalkStep * timeMultiplier;
    if (step == 0) return false;
    npc.position.x += dx / length * step;
    npc.position.z += dz / length * step;
    return true;
}

} // namespace game
