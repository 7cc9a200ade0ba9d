#pragma once
// NPCList: one NPC unit per record of NPCWorld, in every region. It owns the tick scheduler the
// units share and follows the region store's regionId for all of them (one watch, not one per
// NPC). Campaigns give it the appearance factory of the NPCs.
#include "src/entities/EntityList.hpp"
#include "src/entities/npc/NPC.hpp"

namespace game {

struct NPCListDesc {
    NPCAppearanceFactory appearance;  // empty: the NPCs live without being drawn
};

class NPCList {
public:
    explicit NPCList(NPCListDesc desc = {});
    NPCList(const NPCList&) = delete;
    NPCList& operator=(const NPCList&) = delete;

    const std::vector<EntityList<NPC>::Item>& items() const { return list_.items(); }
    std::size_t size() const { return list_.size(); }
    TickScheduler& scheduler() { return scheduler_; }
    // Applies pending adds and removes now instead of at the loop's next turn.
    void rebuild() { list_.rebuild(); }

private:
    TickScheduler scheduler_;  // outlives the units
    NPCAppearanceFactory appearance_;
    std::string regionId_;
    EntityList<NPC> list_;
    core::Connection regionWatch_;
};

} // namespace game
