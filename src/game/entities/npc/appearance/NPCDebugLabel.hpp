#pragma once
// The debug text block over an NPC: its name line (name, health, satisfaction), needs, desires and
// decision, refreshed by a 1000 ms wall-clock timer whatever the game speed. Empty until the first
// tick. The lines are drawn over every scene object and turned to the camera.
#include "engine/core/EventLoop.hpp"
#include "engine/render/Node.hpp"
#include "src/game/entities/npc/NPCEntity.hpp"

#include <array>
#include <memory>
#include <string>

namespace game {

class NPCDebugLabel {
public:
    // Placed at (0, 1, 0) inside `root`, the NPC's node.
    NPCDebugLabel(std::shared_ptr<NPCEntity> entity, render::Node& root);
    ~NPCDebugLabel();
    NPCDebugLabel(const NPCDebugLabel&) = delete;
    NPCDebugLabel& operator=(const NPCDebugLabel&) = delete;

    // The four lines, top to bottom.
    std::array<std::string, 4> lines() const;
    // Turns the label group to face `cameraPosition` (world space).
    void face(glm::vec3 cameraPosition);
    render::Node& node() { return *group_; }
    void refresh();

private:
    std::shared_ptr<NPCEntity> entity_;
    std::shared_ptr<render::Node> group_;
    std::string needs_, desires_, decision_, health_, satisfaction_;
    core::Timer timer_;
};

} // namespace game
