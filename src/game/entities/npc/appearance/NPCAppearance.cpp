/*
 * Shows one NPC as a box that follows its entity. The constructor hangs a root node with the body
 * under it in the view and registers update(), which then advances the walk, copies the new place
 * to the node, tests visibility and makes or drops the debug label. The walk goes first so that
 * the later steps work with this frame's place.
 */
#include "src/game/entities/npc/appearance/NPCAppearance.hpp"

#include "src/common/models/Units.hpp"
#include "src/game/entities/npc/Walking.hpp"
#include "state/Stores.hpp"

namespace game {
namespace {

// Every body is the same box in the same white: one geometry and one material for all of them.
const std::shared_ptr<render::Geometry>& bodyGeometry() {
    static const auto g = render::makeBox(0.8f, 1.8f, 0.5f);
    return g;
}
const std::shared_ptr<render::StandardMaterial>& bodyMaterial() {
    static const auto m = [] {
        auto mat = std::make_shared<render::StandardMaterial>();
        mat->color = glm::vec3(1.0f);
        mat->roughness = 1;
        mat->metalness = 0;
        return mat;
    }();
    return m;
}

} // namespace

// A unit count equal to the limit still gets labels. Every update asks again, so a changed setting
// takes effect on the next one.
bool npcLabelsWanted() {
    const auto& s = state::stores().settings.state();
    return s.debug && s.debugUnits <= NPCAppearance::kMaxLabelledUnits;
}

NPCAppearance::NPCAppearance(EntityView& view, std::shared_ptr<NPCEntity> entity)
    : view_(view), entity_(std::move(entity)), root_(std::make_shared<render::Node>()) {
    root_->name = "NPC";
    root_->position = {float(entity_->position.x), float(entity_->position.y) + kLift, float(entity_->position.z)};
    root_->visible = false;  // hidden on its first frame
    body_ = std::make_shared<render::Mesh>(bodyGeometry(), bodyMaterial());
    // Scale and rotation go on the body, not on the root, so that the label, also a child of the
    // root, is neither resized nor turned with it.
    body_->scale = glm::vec3(float(Units::METER));
    body_->rotation = {float(entity_->rotation.x), float(entity_->rotation.y), float(entity_->rotation.z)};
    body_->castShadow = true;
    body_->receiveShadow = false;
    root_->add(body_);
    view_.root().add(root_);
    update_ = view_.view().onUpdate([this](double) { update(); });
}

NPCAppearance::~NPCAppearance() { root_->removeFromParent(); }

void NPCAppearance::update() {
    walkStep(*entity_, state::stores().time->timeMultiplier);
    // Only x and z follow the entity: the node's height stays as the constructor set it, kLift
    // above the entity's y at that time.
    root_->position.x = float(entity_->position.x);
    root_->position.z = float(entity_->position.z);
    // `visible` is written only when the test reports true; otherwise the node keeps its last
    // state.
    if (visibility_.update(view_.widened(), root_->position)) root_->visible = visibility_.visible();
    const bool wanted = npcLabelsWanted();
    if (wanted && !label_) label_ = std::make_unique<NPCDebugLabel>(entity_, *root_);
    else if (!wanted && label_) label_.reset();
    if (label_) label_->face(view_.view().camera().worldPosition());
}

} // namespace game
