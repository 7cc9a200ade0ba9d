/*
 * Makes one NPC unit per NPCWorld record and passes each change of the store's regionId on to the
 * units.
 */
#include "src/entities/npc/NPCList.hpp"

#include "src/entities/Worlds.hpp"
#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

namespace game {

NPCList::NPCList(NPCListDesc desc)
    : appearance_(std::move(desc.appearance)),
      regionId_(state::stores().region->regionId),
      list_(NPCWorld(), [this](const EntityPtr& e) -> std::unique_ptr<NPC> {
          // The callback uses scheduler_, appearance_ and regionId_, which are declared before
          // list_ and so are ready however early it runs.
          auto npc = entityAs<NPCEntity>(e);
          if (!npc) {
              spdlog::error("NPCList: a record that is not an NPC is in NPCWorld; it is not simulated");
              return nullptr;
          }
          return std::make_unique<NPC>(std::move(npc), scheduler_, appearance_, regionId_);
      }) {
    auto& region = state::stores().region;
    regionWatch_ = state::watch({&region}, [&region] { return region->regionId; }, [this, &region] {
        // Stored first, so that units built later also start with the current region.
        regionId_ = region->regionId;
        for (const auto& item : list_.items())
            if (item.child) item.child->setRegionId(regionId_);
    });
}

} // namespace game
