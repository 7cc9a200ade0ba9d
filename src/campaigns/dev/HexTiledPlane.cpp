/*
 * Passes one size to both the plane and its hex-tiling material, so the two stay matched, and lays
 * the plane flat with a quarter turn about x.
 */
#include "src/campaigns/dev/HexTiledPlane.hpp"

#include "src/terrains/HexTiling.hpp"

#include <numbers>

namespace game {

std::shared_ptr<render::Mesh> makeHexTiledPlane(double size, std::shared_ptr<render::Texture> map) {
    auto plane = std::make_shared<render::Mesh>(render::makePlane(float(size), float(size)),
                                                createHexTilingMaterial(size, size, std::move(map)));
    plane->rotation.x = float(-std::numbers::pi / 2);
    plane->receiveShadow = true;
    return plane;
}

} // namespace game
