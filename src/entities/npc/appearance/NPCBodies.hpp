#pragma once
// The bodies of every NPC shown in a view, drawn as one instanced mesh: a white box of
// 0.8 x 1.8 x 0.5 m, casting shadows and not receiving them. Each displayed frame starts empty;
// every NPCAppearance whose node is visible adds its body. Thousands of NPCs thus cost one draw
// call (and one into the shadow map), not one per NPC.
//
// NPCs standing on the very same spot with the same turn show one body: the others would be drawn
// exactly over it, changing no pixel, and the campaign's crowds start many to a square metre
// (at the software renderer's cost, the shading of each hidden copy is what a frame pays for).
//
// Make it before the NPCs' appearances: its per-frame update, which empties the bodies, must run
// before theirs (the view runs its updates in the order they were registered).
#include "src/entities/EntityView.hpp"

#include "engine/render/scene/InstancedMesh.hpp"

#include <glm/mat4x4.hpp>

#include <array>
#include <memory>
#include <unordered_set>

namespace game {

class NPCBodies {
public:
    explicit NPCBodies(EntityView& view);
    ~NPCBodies();
    NPCBodies(const NPCBodies&) = delete;
    NPCBodies& operator=(const NPCBodies&) = delete;

    // Adds, for this frame, a body standing with its centre at `center`, turned by `turn` (the
    // matrix of the NPC's rotation); nothing when the same body is already there this frame.
    void add(glm::vec3 center, const glm::mat4& turn);
    const render::InstancedMesh& mesh() const { return *mesh_; }

private:
    std::shared_ptr<render::InstancedMesh> mesh_;
    core::Connection frame_;
    // A body's place: its centre and its turn (the first three columns' x, y, z).
    struct Spot {
        std::array<float, 12> values;
        bool operator==(const Spot&) const = default;
    };
    struct SpotHash {
        std::size_t operator()(const Spot& s) const;
    };
    std::unordered_set<Spot, SpotHash> taken_;
};

} // namespace game
