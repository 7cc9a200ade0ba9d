/*
 * Sets up a small fixed scene for looking at entities closely. start() selects kRegion and creates
 * a resource and two dwellings in it; then the entities_ node joins the view's scene, and the
 * destructor takes it out again.
 */
#include "src/game/campaigns/CloseUpCampaign.hpp"

#include "src/game/entities/Factories.hpp"
#include "state/Stores.hpp"

#include <numbers>

namespace game {

void CloseUpCampaign::start() {
    state::stores().region.setRegionId(kRegion);
    constexpr double kQuarter = std::numbers::pi / 2;
    createResource({.region = kRegion, ._position = {0, 0, 0}});
    // The dwellings are turned a quarter turn about y in opposite senses, -pi/2 and +pi/2.
    createDwelling({.region = kRegion, ._position = {20, 0, 10}, ._rotation = {0, -kQuarter, 0}});
    createDwelling({.region = kRegion, ._position = {-10, 0, -5}, ._rotation = {0, kQuarter, 0}});
}

CloseUpCampaign::CloseUpCampaign(RenderCanvas& view, assets::AssetLoader& loader, CloseUpCampaignParams params)
    : sun_(view),
      sky_(view),
      camera_(view, RTSCameraParams{.position = glm::vec3(-73, 125, 73)}),
      controls_(view),
      terrain_(view, loader, MeshTerrainParams{.size = 1024, .packageTexture = std::move(params.packageTexture)}),
      placement_(view) {
    start();
    view.scene().add(entities_);
}

CloseUpCampaign::~CloseUpCampaign() { entities_->removeFromParent(); }

} // namespace game
