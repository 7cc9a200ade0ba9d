#pragma once
// The bodies of every NPC shown in a view, drawn as one instanced mesh: a white box of
// 0.8 x 1.8 x 0.5 m, casting shadows and not receiving them. Each displayed frame starts empty;
// every NPCAppearance whose node is visible adds its body. Thousands of NPCs thus cost one draw
// call (and one into the shadow map), not one per NPC.
//
// Make it before the NPCs' appearances: its per-frame update, which empties the bodies, must run
// before theirs (the view runs its updates in the order they were registered).
#include "src/game/entities/EntityView.hpp"

#include "engine/render/InstancedMesh.hpp"

#include <glm/mat4x4.hpp>

#include <memory>

namespace game {

class NPCBodies {
public:
    explicit NPCBodies(EntityView& view);
    ~NPCBodies();
    NPCBodies(const NPCBodies&) = delete;
    NPCBodies& operator=(const NPCBodies&) = delete;

    // Adds, for this frame, a body standing with its centre at `center`, turned by `turn` (the
    // matrix of the NPC's rotation).
    void add(glm::vec3 center, const glm::mat4& turn);
    const render::InstancedMesh& mesh() const { return *mesh_; }

private:
    std::shared_ptr<render::InstancedMesh> mesh_;
    core::Connection frame_;
};

} // namespace game
