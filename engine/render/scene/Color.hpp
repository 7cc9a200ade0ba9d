#pragma once
// Colour management of the renderer, on the CPU. The shaders implement the same formulas; tests and
// tools use these to predict what reaches the screen.
#include <glm/vec3.hpp>

#include <cstdint>

namespace render {

float srgbToLinear(float c);
float linearToSrgb(float l);
glm::vec3 srgbToLinear(glm::vec3 c);
glm::vec3 linearToSrgb(glm::vec3 l);

// A colour given as 0xrrggbb in sRGB, converted to the linear working space.
glm::vec3 hexColor(std::uint32_t rgb);

// ACES filmic fit with the exposure applied inside the operator; result in [0, 1], still linear.
glm::vec3 acesFilmic(glm::vec3 linear, float exposure);

// What an opaque lit or unlit surface of this linear colour shows as on screen: tone-mapped,
// sRGB-encoded, in 0..255.
glm::vec3 screenValue(glm::vec3 linear, float exposure);

} // namespace render
