#pragma once
// The debug text block over an NPC: its name line (name, health, satisfaction), needs, desires and
// decision, refreshed by a 1000 ms wall-clock timer whatever the game speed. Empty until the first
// tick. Four distance-field texts in a group that NPCAppearance turns to the camera every frame;
// they are unlit and ignore depth, so the label is drawn over every scene object and hides nothing.
#include "engine/core/EventLoop.hpp"
#include "engine/render/scene/Node.hpp"
#include "engine/render/text/Text.hpp"
#include "src/entities/npc/NPCEntity.hpp"

#include <array>
#include <memory>
#include <string>

namespace game {

class NPCDebugLabel final {
public:
    // Drawn after every other transparent object, so nothing blended later covers it.
    static constexpr int kRenderOrder = 1000;

    // Placed at (0, 1, 0) inside `root`, the NPC's node.
    NPCDebugLabel(std::shared_ptr<NPCEntity> entity, render::Node& root);
    ~NPCDebugLabel();
    NPCDebugLabel(const NPCDebugLabel&) = delete;
    NPCDebugLabel& operator=(const NPCDebugLabel&) = delete;

    // The four lines as shown, top to bottom.
    std::array<std::string, 4> lines() const;
    // Turns the label group to face `cameraPosition` (world space).
    void face(glm::vec3 cameraPosition);
    render::Node& node() { return *group_; }
    const render::Text& line(std::size_t i) const { return *lines_[i]; }
    void refresh();

private:
    void show();

    std::shared_ptr<NPCEntity> entity_;
    std::shared_ptr<render::Node> group_;
    std::array<std::shared_ptr<render::Text>, 4> lines_;
    std::string needs_, desires_, decision_, health_, satisfaction_;
    core::Timer timer_;
};

} // namespace game
