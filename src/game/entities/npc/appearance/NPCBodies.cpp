/*
 * Gathers the bodies of one frame in a single instanced mesh: the update registered by the
 * constructor empties it, then each add() appends one matrix.
 */
#include "src/game/entities/npc/appearance/NPCBodies.hpp"

#include "src/common/models/Units.hpp"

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
    frame_ = view.view().onUpdate([this](double) { mesh_->clear(); });
}

NPCBodies::~NPCBodies() { mesh_->removeFromParent(); }

void NPCBodies::add(glm::vec3 center, const glm::mat4& turn) {
    static const glm::mat4 kSize = glm::scale(glm::mat4(1.0f), glm::vec3(float(Units::METER)));
    glm::mat4 m = turn * kSize;
    // Column 3 of a glm matrix is its translation, so this puts the body at `center` whatever
    // translation `turn` carried.
    m[3] = glm::vec4(center, 1.0f);
    mesh_->add(m);
}

} // namespace game
