#include "src/main/Campaigns.hpp"

#include "src/common/loaders/CanvasLoading.hpp"

namespace game {
namespace {

// "loading_test": the loading scene itself is the campaign.
class LoadingTestCampaign final : public CampaignScene {
public:
    explicit LoadingTestCampaign(RenderCanvas& view) : scene_(view) {}

private:
    CanvasLoading scene_;
};

} // namespace

void registerCampaigns(CampaignRegistry& registry) {
    registry.add("loading_test", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view) return nullptr;
        return std::make_unique<LoadingTestCampaign>(*c.view);
    });
}

} // namespace game
