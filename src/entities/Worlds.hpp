#pragma once
// The four worlds the program keeps for its whole run. The factories fill the first three;
// nothing adds to CommonWorld.
#include "src/entities/EntityWorld.hpp"

namespace game {

EntityWorld& NPCWorld();       // NPC records
EntityWorld& SiteWorld();      // resources (`resource`) and dwellings (`dwelling`)
EntityWorld& WorkshopWorld();  // workshops (every one has `effects`)
EntityWorld& CommonWorld();    // empty

} // namespace game
