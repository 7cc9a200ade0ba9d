#pragma once
// Pieces the development scenes share: the calibration grid and the white ground tile.
#include "engine/render/scene/Mesh.hpp"

#include <memory>

namespace game {

// A 10 x 10 line grid with 10 divisions in the x-z plane: centre lines #444444, the others #888888,
// unlit and not tone mapped, so that the screen shows exactly those greys.
std::shared_ptr<render::Mesh> makeCalibrationGrid();

// A 10 x 10 plane facing up at its group's origin, receiving shadows, with `material`.
std::shared_ptr<render::Mesh> makeGroundTile(std::shared_ptr<render::Material> material);

} // namespace game
