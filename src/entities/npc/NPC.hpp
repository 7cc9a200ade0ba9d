#pragma once
// The NPC unit: the simulation of one NPC record. It runs the record's three tickers from its
// construction to its destruction, and holds the NPC's appearance (built by the factory it is
// given) while the region view shows the NPC's region. Following the region does not restart
// the tickers.
#include "src/entities/npc/NPCEntity.hpp"
#include "src/entities/npc/Tickers.hpp"

#include <functional>
#include <memory>
#include <string>

namespace game {

// What the appearance of an NPC is to the simulation: something that exists while the NPC's
// region is on screen, draws it and walks it each frame, and leaves the scene when destroyed.
class NPCAppearanceBase {
public:
    virtual ~NPCAppearanceBase() = default;
};
using NPCAppearanceFactory = std::function<std::unique_ptr<NPCAppearanceBase>(const std::shared_ptr<NPCEntity>&)>;

class NPC {
public:
    NPC(std::shared_ptr<NPCEntity> entity, TickScheduler& scheduler, NPCAppearanceFactory appearance = {},
        const std::string& regionId = {});
    NPC(const NPC&) = delete;
    NPC& operator=(const NPC&) = delete;

    const std::shared_ptr<NPCEntity>& entity() const { return entity_; }
    // The region store's regionId changed: shows or drops the appearance.
    void setRegionId(const std::string& regionId);
    NPCAppearanceBase* appearance() const { return appearance_.get(); }

    const NeedsTicker& needsTicker() const { return needs_; }
    const DesiresTicker& desiresTicker() const { return desires_; }
    const DecisionTicker& decisionTicker() const { return decision_; }

private:
    std::shared_ptr<NPCEntity> entity_;
    NeedsTicker needs_;
    DesiresTicker desires_;
    DecisionTicker decision_;
    NPCAppearanceFactory makeAppearance_;
    std::unique_ptr<NPCAppearanceBase> appearance_;
};

} // namespace game
