#pragma once
// What an NPC decides and how its target acts on it. All functions work on one NPC; the ones
// that can remove it (`decide`) do so through NPCWorld.
#include "src/entities/npc/NPCEntity.hpp"
#include "src/entities/workshop/WorkshopEntity.hpp"

#include <memory>

namespace game {

inline constexpr double kNeedThreshold = 0.75;
inline constexpr double kDesireThreshold = kNeedThreshold * 0.75;  // 0.5625
inline constexpr double kArrivalDistance = 1;

// Index of the need (desire) with the highest `current`; the earliest among equals.
std::size_t topNeed(const NPCEntity& npc);
std::size_t topDesire(const NPCEntity& npc);

// The workshop of WorkshopWorld that lowers `objective` most (most negative effect) and has room
// (occupies.current < occupies.max); the first in world order among equals; null when none.
std::shared_ptr<WorkshopEntity> findTarget(std::string_view objective);

// A new decision for the highest needs at or above `threshold` that a workshop lowers, else for
// the highest desires (only those at or above 0.75 x threshold while the NPC holds a decision).
std::optional<Decision> chooseDecision(const NPCEntity& npc, double threshold = kNeedThreshold);

// The target's effects on the NPC's needs and desires, when the NPC is nearer than 1 unit to it
// (three-dimensional distance).
void applyTargetEffects(NPCEntity& npc, const Decision& decision);

bool isDecisionValid(const NPCEntity& npc, const Decision& decision);

// Removes the NPC from NPCWorld (nothing) when its satisfaction has run out; else chooseDecision.
std::optional<Decision> decide(const std::shared_ptr<NPCEntity>& npc);

} // namespace game
