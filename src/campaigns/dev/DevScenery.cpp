/*
 * Makes the grid and ground meshes afresh at each call, both laid around the origin of whatever
 * group takes them.
 */
#include "src/campaigns/dev/DevScenery.hpp"

#include "engine/render/scene/Color.hpp"

#include <numbers>

namespace game {

std::shared_ptr<render::Mesh> makeCalibrationGrid() {
    auto grid = std::make_shared<render::Mesh>(render::makeGrid(10, 10, render::hexColor(0x444444), render::hexColor(0x888888)),
                                               std::make_shared<render::LineMaterial>());
    // Lifted slightly above a tile at height 0, since coplanar surfaces would flicker against each
    // other.
    grid->position.y = 0.01f;
    return grid;
}

std::shared_ptr<render::Mesh> makeGroundTile(std::shared_ptr<render::Material> material) {
    auto tile = std::make_shared<render::Mesh>(render::makePlane(10, 10), std::move(material));
    // The plane is made upright, facing +z; a quarter turn back about x makes it face +y.
    tile->rotation.x = float(-std::numbers::pi / 2);
    tile->receiveShadow = true;
    return tile;
}

} // namespace game
