/*
 * Builds a flag with its pole as a child node and turns a click on either into a new region id in
 * the store. The flag opens no scene itself: that is left to whoever watches the store.
 */
#include "src/campaigns/original/RegionFlag.hpp"

#include "engine/render/picking/PointerEvent.hpp"
#include "engine/render/scene/Color.hpp"
#include "state/Stores.hpp"

namespace game {
namespace {

std::shared_ptr<render::Mesh> box(glm::vec3 size, std::uint32_t color) {
    auto mat = std::make_shared<render::StandardMaterial>();
    mat->color = render::hexColor(color);
    auto mesh = std::make_shared<render::Mesh>(render::makeBox(size.x, size.y, size.z), mat);
    mesh->castShadow = true;
    return mesh;
}

} // namespace

RegionFlag::RegionFlag(render::Node& parent, RegionFlagParams params) {
    flag_ = box({0.5f, 1, 0.1f}, params.flagColor);
    flag_->name = "RegionFlag " + params.regionId;
    // The scale reaches the pole too. Unscaled, the flag's lower edge is at -0.5 and the pole's
    // top at -0.6 + 0.1 = -0.5, so they meet at any scale.
    flag_->scale = glm::vec3(10.0f);
    flag_->position = params.position + glm::vec3(0, 0.7f, 0);
    pole_ = box({0.1f, 0.2f, 0.1f}, 0x8b4513);
    pole_->position = {0, -0.6f, 0};
    flag_->add(pole_);
    // The pole's clicks reach the flag's handler (the canvas hands them up to the ancestors).
    flag_->pointer.onClick = [regionId = params.regionId](render::PointerEvent& e) {
        if (e.button != 1) return;
        e.stopPropagation();
        state::stores().region.setRegionId(regionId);
    };
    parent.add(flag_);
}

// The pole leaves with the flag, being its child.
RegionFlag::~RegionFlag() { flag_->removeFromParent(); }

} // namespace game
