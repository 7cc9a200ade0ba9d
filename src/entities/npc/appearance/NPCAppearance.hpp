#pragma once
// How an NPC looks in its region: a white upright block (0.8 x 1.8 x 0.5 m) standing on its
// position, turned by its rotation, casting shadows; with the debug label while the settings'
// debug is on and there are at most 16 debug units. Each displayed frame it walks the NPC one
// step toward its target (by the game speed), follows it and tests its visibility. The block is
// one copy in the view's NPCBodies, given while the NPC's node is visible.
#include "src/entities/EntityView.hpp"
#include "src/entities/npc/NPC.hpp"
#include "src/entities/npc/appearance/NPCBodies.hpp"
#include "src/entities/npc/appearance/NPCDebugLabel.hpp"

#include "engine/render/scene/Node.hpp"

#include <memory>

namespace game {

class NPCAppearance final : public NPCAppearanceBase {
public:
    static constexpr float kLift = 0.45f;  // half the body's 1.8 m, in units
    static constexpr int kMaxLabelledUnits = 16;

    NPCAppearance(EntityView& view, NPCBodies& bodies, std::shared_ptr<NPCEntity> entity);
    ~NPCAppearance() override;

    render::Node& root() { return *root_; }
    NPCDebugLabel* label() const { return label_.get(); }
    // One frame: walk, follow, visibility, label.
    void update();

private:
    EntityView& view_;
    std::shared_ptr<NPCEntity> entity_;
    std::shared_ptr<render::Node> root_;
    NPCBodies& bodies_;
    glm::vec3 turnAngles_{0.0f};
    glm::mat4 turn_{1.0f};  // of turnAngles_, recomputed only when the rotation changes
    std::unique_ptr<NPCDebugLabel> label_;
    FrustumVisibility visibility_;
    core::Connection update_;
};

// True when the settings ask for NPC labels.
bool npcLabelsWanted();

} // namespace game
