/*
 * Builds the whole scene in the constructor as two groups, fills them, and only then hangs them in
 * the view's scene. The cypress alone depends on loading, and ready() waits for it.
 */
#include "src/campaigns/dev/DemoCampaign.hpp"

#include "src/campaigns/dev/BoxStack.hpp"
#include "src/campaigns/dev/DevScenery.hpp"

#include <limits>

namespace game {

namespace {
RTSControlsParams unlimitedPolar() {
    RTSControlsParams p;
    // An infinite maximum leaves the polar angle without an upper bound.
    p.maxPolarAngle = std::numeric_limits<double>::infinity();
    return p;
}
} // namespace

DemoCampaign::DemoCampaign(SceneView& view, assets::AssetLoader& loader)
    : sun_(view),
      sky_(view),
      camera_(view, RTSCameraParams{.position = glm::vec3(10, 10, -10)}),
      controls_(view, unlimitedPolar()),
      left_(std::make_shared<render::Node>()),
      right_(std::make_shared<render::Node>()) {
    // Both ground tiles share this material, so a change to it shows on both.
    auto white = std::make_shared<render::StandardMaterial>();
    white->roughness = 1;
    white->metalness = 0;

    left_->add(makeCalibrationGrid());
    left_->add(makeGroundTile(white));
    left_->add(makeBoxStack());
    auto big = makeBoxStack();
    big->position = {2, 0, 2};
    // Scaling works from the group's origin, so the stack still stands on the ground while its
    // height grows from 4 to 8.
    big->scale = glm::vec3(2);
    left_->add(big);

    right_->position = {11, 0, 0};
    right_->add(makeCalibrationGrid());
    right_->add(makeGroundTile(white));
    cypress_ = std::make_unique<CypressTreeA>(*right_, loader);
    view.scene().add(left_);
    view.scene().add(right_);
}

DemoCampaign::~DemoCampaign() {
    left_->removeFromParent();
    right_->removeFromParent();
}

} // namespace game
