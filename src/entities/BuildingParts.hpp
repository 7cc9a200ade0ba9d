#pragma once
// What dwellings and workshops are built of: lit boxes in a wall colour drawn from the palette at
// each build, a parapet along the four edges of the roof and a door on the front (+z).
#include "engine/render/scene/Mesh.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace game {

inline constexpr std::array<std::uint32_t, 6> kWallPalette{0xad9d8e, 0xc2a58c, 0x9c8e83,
                                                            0xad886a, 0xb38560, 0x966d4b};
inline constexpr std::uint32_t kDoorColor = 0x261302;

// A colour of the palette, each with equal chance.
glm::vec3 drawWallColor();

// A lit box (roughness 1, metalness 0) of `size` units at `position`, turned `turnY` about y.
std::shared_ptr<render::Mesh> litBox(glm::vec3 size, glm::vec3 position, glm::vec3 linearColor, float turnY = 0,
                                     bool castShadow = true, bool receiveShadow = true);

// Walls of height `wallHeight` (3 x wallHeight x 3 units), four parapets on top and the door.
std::shared_ptr<render::Node> buildingWithParapets(float wallHeight, glm::vec3 wallColor);

} // namespace game
