/*
 * Gathers one frame's NPC boxes into a single instanced mesh. The update callback set in the
 * constructor empties the mesh and the set of taken spots, and the add() calls that follow fill
 * both.
 */
#include "src/entities/npc/appearance/NPCBodies.hpp"

#include "src/models/Units.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace game {

NPCBodies::NPCBodies(EntityView& view) {
    auto material = std::make_shared<render::StandardMaterial>();
    material->color = glm::vec3(1.0f);
    material->roughness = 1;
    material->metalness = 0;
    mesh_ = std::make_shared<render::InstancedMesh>(render::makeBox(0.8f, 1.8f, 0.5f), std::move(material));
    mesh_->name = "NPC bodies";
    mesh_->castShadow = true;
    mesh_->receiveShadow = false;
    view.root().add(mesh_);
    frame_ = view.view().onUpdate([this](double) {
        // Both are emptied together: a spot left in the set would keep its body out of the next
        // frame.
        mesh_->clear();
        taken_.clear();
    });
}

NPCBodies::~NPCBodies() { mesh_->removeFromParent(); }

std::size_t NPCBodies::SpotHash::operator()(const Spot& s) const {
    std::size_t h = 0;
    for (float f : s.values) h = h * 1000003u ^ std::hash<float>()(f);
    return h;
}

void NPCBodies::add(glm::vec3 center, const glm::mat4& turn) {
    const Spot spot{{center.x, center.y, center.z, turn[0][0], turn[0][1], turn[0][2], turn[1][0], turn[1][1], turn[1][2],
                     turn[2][0], turn[2][1], turn[2][2]}};
    if (!taken_.insert(spot).second) return;
    static const glm::mat4 kSize = glm::scale(glm::mat4(1.0f), glm::vec3(float(Units::METER)));
    glm::mat4 m = turn * kSize;
    // Overwrites the translation column, so the centre is used as given, neither turned nor
    // scaled.
    m[3] = glm::vec4(center, 1.0f);
    mesh_->add(m);
}

} // namespace game
