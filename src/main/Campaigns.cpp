#include "src/main/Campaigns.hpp"

#include "src/common/loaders/CanvasLoading.hpp"
#include "src/game/campaigns/CloseUpCampaign.hpp"
#include "src/game/campaigns/DemoCampaign.hpp"
#include "src/game/campaigns/TerrainEditor.hpp"
#include "src/game/campaigns/TextureCampaign.hpp"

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
    registry.add("demo", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        return std::make_unique<DemoCampaign>(*c.view, *c.loader);
    });
    registry.add("texture", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        return std::make_unique<TextureCampaign>(*c.view, *c.loader);
    });
    registry.add("terrain_editor", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        return std::make_unique<TerrainEditor>(*c.view, *c.loader);
    });
    registry.add("closeup_terrain_test", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        return std::make_unique<CloseUpCampaign>(*c.view, *c.loader, c.packages);
    });
}

} // namespace game
