#pragma once
#include "src/campaigns/CampaignRegistry.hpp"


namespace game {

// Fills the game stage's registry with every campaign this build has.
void registerCampaigns(CampaignRegistry& registry);

} // namespace game
