#pragma once
// A square plane `size` x `size` facing up at its group's origin, receiving shadows, drawn with the
// hex-tiled material (hex size = size) of `map`, so the texture shows once per unit without a
// visible period.
#include "engine/render/scene/Mesh.hpp"
#include "engine/render/textures/Texture.hpp"

#include <memory>

namespace game {

std::shared_ptr<render::Mesh> makeHexTiledPlane(double size, std::shared_ptr<render::Texture> map);

} // namespace game
