#pragma once
// The debug text block over an NPC: its name line (name, health, satisfaction), needs, desires and
// decision, refreshed by a 1000 ms wall-clock timer whatever the game speed. Empty until the first
// tick. The lines are drawn over every scene object and turned to the camera.
#include "engine/core/EventLoop.hpp"
#include "engine/render/Node.hpp"
#include "src/game/entities/EntityView.hpp"
#include "src/game/entities/npc/NPCEntity.hpp"

#include <array>
#include <memory>
#include <string>

namespace game {

class NPCDebugLabel final : public SceneText {
public:
    // Placed at (0, 1, 0) inside `root`, the NPC's node.
    // `texts` (optional) draws the lines while the label lives.
    NPCDebugLabel(std::shared_ptr<NPCEntity> entity, render::Node& root, EntityView* texts = nullptr);
    ~NPCDebugLabel() override;
    NPCDebugLabel(const NPCDebugLabel&) = delete;
    NPCDebugLabel& operator=(const NPCDebugLabel&) = delete;

    // The four lines, top to bottom.
    std::array<std::string, 4> lines() const;
    // Turns the label group to face `cameraPosition` (world space).
    void face(glm::vec3 cameraPosition);
    render::Node& node() { return *group_; }
    void refresh();

    const render::Node* textNode() const override { return group_.get(); }
    std::vector<Line> textLines() const override;

private:
    std::shared_ptr<NPCEntity> entity_;
    std::shared_ptr<render::Node> group_;
    std::string needs_, desires_, decision_, health_, satisfaction_;
    EntityView* texts_;
    core::Timer timer_;
};

} // namespace game
