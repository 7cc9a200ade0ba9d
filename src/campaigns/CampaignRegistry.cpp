/*
 * Looks up a campaign's factory by id and runs it afresh on each build, so the caller owns a new
 * scene every time.
 */
#include "src/campaigns/CampaignRegistry.hpp"

namespace game {

std::unique_ptr<CampaignScene> CampaignRegistry::build(std::string_view id, CampaignContext& context) const {
    auto it = factories_.find(id);
    // Calling an empty std::function would throw, so an id registered without a factory counts as
    // unknown here, although has() still finds it.
    if (it == factories_.end() || !it->second) return nullptr;
    return it->second(context);
}

std::vector<std::string> CampaignRegistry::ids() const {
    std::vector<std::string> out;
    for (const auto& [id, f] : factories_) out.push_back(id);
    return out;
}

} // namespace game
