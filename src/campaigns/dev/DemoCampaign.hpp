#pragma once
// "demo" (Color Calibration): two ground tiles with grids, two box stacks (one doubled in size)
// and a cypress, under the environment sun and sky; the grids' greys and the boxes' primaries
// show whether colours reach the screen as they should.
#include "engine/assets/AssetLoader.hpp"
#include "src/campaigns/CampaignRegistry.hpp"
#include "src/models/cypresstreeA/CypressTreeA.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/RTSControls.hpp"
#include "src/view/environment/Sky.hpp"
#include "src/view/environment/Sun.hpp"

#include <memory>

namespace game {

class DemoCampaign final : public CampaignScene {
public:
    DemoCampaign(SceneView& view, assets::AssetLoader& loader);
    ~DemoCampaign() override;
    bool ready() const override { return cypress_ && cypress_->ready(); }

    // The two groups: tiles with grids and stacks at the origin, and the cypress tile at (11, 0, 0).
    const std::shared_ptr<render::Node>& left() const { return left_; }
    const std::shared_ptr<render::Node>& right() const { return right_; }

private:
    Sun sun_;
    Sky sky_;
    RTSCamera camera_;
    RTSControls controls_;
    std::shared_ptr<render::Node> left_, right_;
    std::unique_ptr<CypressTreeA> cypress_;
};

} // namespace game
