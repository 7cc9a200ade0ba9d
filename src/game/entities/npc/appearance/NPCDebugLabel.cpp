/*
 * Splits the label's work by rate: refresh() formats the entity's values into strings on each
 * timer tick, while lines() only puts the stored strings together and face() turns the group.
 */
#include "src/game/entities/npc/appearance/NPCDebugLabel.hpp"

#include "src/game/entities/LabelTexts.hpp"

namespace game {

NPCDebugLabel::NPCDebugLabel(std::shared_ptr<NPCEntity> entity, render::Node& root)
    : entity_(std::move(entity)), group_(std::make_shared<render::Node>()) {
    group_->name = "NPCDebugLabel";
    group_->position = {0, 1, 0};
    root.add(group_);
    timer_ = core::EventLoop::current().setInterval(1000, [this] { refresh(); });
}

NPCDebugLabel::~NPCDebugLabel() { group_->removeFromParent(); }

void NPCDebugLabel::refresh() {
    needs_ = needsText(entity_->needs);
    desires_ = desiresText(entity_->desires);
    decision_ = decisionText(entity_->decision);
    health_ = fixedNumber(entity_->health.current, 2);
    satisfaction_ = fixedNumber(entity_->satisfaction.current, 2);
}

std::array<std::string, 4> NPCDebugLabel::lines() const {
    // The name is read at each call; the numbers beside it are those of the last refresh.
    return {nameLine(entity_->name, health_, satisfaction_), needs_, desires_, decision_};
}

void NPCDebugLabel::face(glm::vec3 cameraPosition) {
    // The NPC's node may have moved since the last frame, so the group's world transform is
    // renewed before it is turned.
    group_->updateWorldFromRoot();
    group_->lookAt(cameraPosition);
}

} // namespace game
