#pragma once
// One walking step of an NPC toward its target, taken once per displayed frame by its appearance.
#include "src/entities/npc/NPCEntity.hpp"

namespace game {

inline constexpr double kWalkStep = 0.01;     // scene units per frame at speed 1
inline constexpr double kStopDistance = 1;    // in the x-z plane

// Moves the NPC's x and z by 0.01 x timeMultiplier toward its decision's target while it is
// farther than 1 unit away in the x-z plane. The step is not cut at the target, so a long step
// can carry the NPC past it; y never changes. Returns whether the NPC moved.
bool walkStep(NPCEntity& npc, double timeMultiplier);

} // namespace game
