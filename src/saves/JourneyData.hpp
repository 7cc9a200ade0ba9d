#pragma once
// A journey (the original campaign in progress) as plain data: everything that decides what the
// campaign does next. Taken on the game thread as copies of the records, so that a worker can
// encode it while the game goes on; and what a saved file decodes to, checked, ready to be put
// back into the worlds.
#include "src/entities/dwelling/DwellingEntity.hpp"
#include "src/entities/npc/NPCEntity.hpp"
#include "src/entities/resource/ResourceEntity.hpp"
#include "src/entities/workshop/WorkshopEntity.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The game clock's own state (its time, day and factor).
struct JourneyClock {
    double time = 0;
    double hoursInDay = 24;
    double minutesInHour = 60;
    double secondsInMinute = 60;
    double timeMultiplier = 1;
    bool operator==(const JourneyClock&) const = default;
};

// The region camera: where it stands, what its controls orbit and pan about, and its zoom.
struct JourneyCamera {
    Vec3 position;
    Vec3 target;
    double zoom = 1;
    bool operator==(const JourneyCamera&) const = default;
};

struct JourneyData {
    JourneyClock clock;
    double speed = 1;        // the time configuration store's timeMultiplier
    std::string regionId;    // empty: the world map
    std::optional<JourneyCamera> camera;
    std::string randomState;  // the process's random source (core::randomState)

    // The records in their worlds' order. In a snapshot they are copies whose decision targets are
    // cleared (the live workshops stay with the game thread); `decisionTargets` gives each NPC's
    // target as an index into `workshops` (-1: no decision). In a decoded journey the copies'
    // targets point into `workshops` already.
    std::vector<std::shared_ptr<NPCEntity>> npcs;
    std::vector<int> decisionTargets;
    // The NPCs in the order their tickers run (indices into `npcs`): the worlds' order moves when a
    // record leaves, the tickers' does not.
    std::vector<std::size_t> tickOrder;
    // How far into their period the tickers were (ms since their last tick).
    double tickPhaseMs = 0;
    std::vector<EntityPtr> sites;  // ResourceEntity and DwellingEntity records
    std::vector<std::shared_ptr<WorkshopEntity>> workshops;

    // Decoded only: further fields, set on the game thread when the records are restored (naming a
    // component hands out a query bit, which only the game thread may do).
    std::vector<Fields> npcFurther, siteFurther, workshopFurther;
};

} // namespace game
