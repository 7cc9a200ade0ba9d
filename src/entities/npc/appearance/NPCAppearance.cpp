/*
 * Ties one NPC's record to its node in a view: the constructor places the node and subscribes
 * update() to the view. Each update steps the record first, copies the new place to the node,
 * tests visibility there, and only then hands the body to the shared NPCBodies, so the body drawn
 * matches this frame's position.
 */
#include "src/entities/npc/appearance/NPCAppearance.hpp"

#include "src/entities/npc/Walking.hpp"
#include "src/models/Units.hpp"
#include "state/Stores.hpp"

namespace game {

bool npcLabelsWanted() {
    const auto& s = state::stores().settings.state();
    return s.debug && s.debugUnits <= NPCAppearance::kMaxLabelledUnits;
}

NPCAppearance::NPCAppearance(EntityView& view, NPCBodies& bodies, std::shared_ptr<NPCEntity> entity)
    : view_(view), entity_(std::move(entity)), root_(std::make_shared<render::Node>()), bodies_(bodies) {
    root_->name = "NPC";
    root_->position = {float(entity_->position.x), float(entity_->position.y) + kLift, float(entity_->position.z)};
    root_->visible = false;  // hidden on its first frame
    turnAngles_ = {float(entity_->rotation.x), float(entity_->rotation.y), float(entity_->rotation.z)};
    turn_ = render::eulerMatrix(turnAngles_, render::EulerOrder::XYZ);
    view_.root().add(root_);
    update_ = view_.view().onUpdate([this](double) { update(); });
}

NPCAppearance::~NPCAppearance() { root_->removeFromParent(); }

void NPCAppearance::update() {
    walkStep(*entity_, state::stores().time->timeMultiplier);
    // Only x and z are copied: walkStep() leaves y alone, so the height set in the constructor,
    // lift included, stays.
    root_->position.x = float(entity_->position.x);
    root_->position.z = float(entity_->position.z);
    if (visibility_.update(view_.widened(), root_->position)) root_->visible = visibility_.visible();
    if (visibility_.visible()) {
        const glm::vec3 angles{float(entity_->rotation.x), float(entity_->rotation.y), float(entity_->rotation.z)};
        if (angles != turnAngles_) {
            turnAngles_ = angles;
            turn_ = render::eulerMatrix(angles, render::EulerOrder::XYZ);
        }
        // The shared mesh is emptied each frame, so a visible body is added again even when
        // nothing moved.
        bodies_.add(root_->position, turn_);
    }
    const bool wanted = npcLabelsWanted();
    if (wanted && !label_) label_ = std::make_unique<NPCDebugLabel>(entity_, *root_);
    else if (!wanted && label_) label_.reset();
    if (label_) label_->face(view_.view().camera().worldPosition());
}

} // namespace game
