/*
 * Assembles a building as one node holding six lit boxes: the wall block, four roof parapets and a
 * door. Boxes are placed by their centres, so heights and edges are offset by half a box's size.
 * Each call makes new meshes and materials, so recolouring one building leaves the others as they
 * are.
 */
#include "src/entities/BuildingParts.hpp"

#include "engine/core/Random.hpp"
#include "engine/render/scene/Color.hpp"
#include "src/models/Units.hpp"

#include <glm/gtc/constants.hpp>

namespace game {

glm::vec3 drawWallColor() { return render::hexColor(kWallPalette[core::randomIndex(kWallPalette.size())]); }

std::shared_ptr<render::Mesh> litBox(glm::vec3 size, glm::vec3 position, glm::vec3 linearColor, float turnY,
                                     bool castShadow, bool receiveShadow) {
    auto mat = std::make_shared<render::StandardMaterial>();
    mat->color = linearColor;
    mat->roughness = 1;
    mat->metalness = 0;
    auto mesh = std::make_shared<render::Mesh>(render::makeBox(size.x, size.y, size.z), mat);
    mesh->position = position;
    mesh->rotation = {0, turnY, 0};
    mesh->castShadow = castShadow;
    mesh->receiveShadow = receiveShadow;
    return mesh;
}

std::shared_ptr<render::Node> buildingWithParapets(float wallHeight, glm::vec3 wall) {
    const float m = float(Units::METER);
    const float side = 6 * m, top = wallHeight;
    // Example with side = 6 m: the parapet's centre lies at 3 - 0.25 = 2.75 m, which puts its
    // outer face flush with the wall, and 0.3 m above `top`, so it rests on the roof.
    const float parapetY = top + 0.6f * m / 2, edge = side / 2 - 0.5f * m / 2;
    const glm::vec3 parapet{side, 0.6f * m, 0.5f * m};
    auto group = std::make_shared<render::Node>();
    group->add(litBox({side, wallHeight, side}, {0, wallHeight / 2, 0}, wall));
    group->add(litBox(parapet, {0, parapetY, edge}, wall));
    group->add(litBox(parapet, {0, parapetY, -edge}, wall));
    // The quarter turn lays the same box's long side along z.
    group->add(litBox(parapet, {edge, parapetY, 0}, wall, glm::half_pi<float>()));
    group->add(litBox(parapet, {-edge, parapetY, 0}, wall, glm::half_pi<float>()));
    group->add(litBox({1 * m, 2 * m, 0.1f * m}, {0, 1 * m, side / 2}, render::hexColor(kDoorColor)));
    return group;
}

} // namespace game
