/*
 * Runs one NPC's three tickers from construction on, and holds an appearance only while the given
 * region is the NPC's own.
 */
#include "src/entities/npc/NPC.hpp"

namespace game {

NPC::NPC(std::shared_ptr<NPCEntity> entity, TickScheduler& scheduler, NPCAppearanceFactory appearance,
         const std::string& regionId)
    : entity_(entity), needs_(entity), desires_(entity), decision_(entity), makeAppearance_(std::move(appearance)) {
    needs_.start(scheduler);
    desires_.start(scheduler);
    decision_.start(scheduler);
    setRegionId(regionId);
}

void NPC::setRegionId(const std::string& regionId) {
    // An NPC without a region equals no regionId, so it is never shown.
    const bool shown = !regionId.empty() && entity_->region == regionId;
    if (!shown) {
        appearance_.reset();
    } else if (!appearance_ && makeAppearance_) {
        appearance_ = makeAppearance_(entity_);
    }
}

} // namespace game
