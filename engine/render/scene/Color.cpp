/*
 * Converts colours between sRGB and linear light and applies the filmic tone curve. screenValue
 * chains the steps in the order that matters: tone-map in linear light, encode to sRGB, then scale
 * and round.
 */
#include "engine/render/scene/Color.hpp"

#include <glm/common.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

namespace render {

float srgbToLinear(float c) {
    // Negative input takes the straight segment, so pow() never gets a negative base.
    return c < 0.04045f ? c * 0.0773993808f : std::pow(c * 0.9478672986f + 0.0521327014f, 2.4f);
}

float linearToSrgb(float l) {
    return l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 0.41666f) - 0.055f;
}

glm::vec3 srgbToLinear(glm::vec3 c) { return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)}; }
glm::vec3 linearToSrgb(glm::vec3 l) { return {linearToSrgb(l.r), linearToSrgb(l.g), linearToSrgb(l.b)}; }

glm::vec3 hexColor(std::uint32_t rgb) {
    // Bits above the low 24 are ignored. 0xff8000 becomes (1, 0.502, 0) in sRGB and about (1,
    // 0.216, 0) in linear.
    return srgbToLinear(glm::vec3(float((rgb >> 16) & 0xff), float((rgb >> 8) & 0xff), float(rgb & 0xff)) / 255.0f);
}

glm::vec3 acesFilmic(glm::vec3 c, float exposure) {
    // glm matrices are column-major: each glm::vec3 below is a column of the published row matrices.
    const glm::mat3 in(glm::vec3(0.59719f, 0.07600f, 0.02840f), glm::vec3(0.35458f, 0.90834f, 0.13383f),
                       glm::vec3(0.04823f, 0.01566f, 0.83777f));
    const glm::mat3 out(glm::vec3(1.60475f, -0.10208f, -0.00327f), glm::vec3(-0.53108f, 1.10813f, -0.07276f),
                        glm::vec3(-0.07367f, -0.00605f, 1.07602f));
    glm::vec3 v = in * (c * (exposure / 0.6f));
    glm::vec3 a = v * (v + 0.0245786f) - 0.000090537f;
    glm::vec3 b = v * (0.983729f * v + 0.4329510f) + 0.238081f;
    // Black comes out of the curve slightly negative, as a is then below zero; the clamp brings it
    // back to 0.
    return glm::clamp(out * (a / b), 0.0f, 1.0f);
}

glm::vec3 screenValue(glm::vec3 linear, float exposure) {
    return glm::round(linearToSrgb(acesFilmic(linear, exposure)) * 255.0f);
}

} // namespace render
