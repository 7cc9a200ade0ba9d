#pragma once
// Hex-tiled texture sampling: the plane is covered by a triangle grid whose vertices are centres of
// hexagonal tiles; each vertex samples the texture turned and shifted at random, and the three
// samples around a point are blended by their barycentric weight and luminance. A texture repeated
// this way shows no visible period.
//
// The GLSL goes into a standard material's hook declarations; hook code then calls
//   vec4 hexTileSample(sampler2D tex, vec2 st, float rotationStrength, float gain)
// and, for finer use, hexTriangle / hexRotation / hexCentre / hexOffset / hexBlendWeights.
#include "engine/render/scene/Material.hpp"
#include "engine/render/textures/Texture.hpp"

#include <memory>
#include <string_view>

namespace game {

// The sampling functions, for a hook's `declarations`.
std::string_view hexTilingGlsl();

// A lit standard material whose colour is `map` hex-tiled at st = uv x hexSize, with rotation
// strength 1 and gain 0.5 (no gain step). Sets `map` to sRGB and repeat wrapping; `size` is the
// texture's repeat count, which the tiled coordinates do not use.
std::shared_ptr<render::StandardMaterial> createHexTilingMaterial(double size, double hexSize,
                                                                   std::shared_ptr<render::Texture> map);

} // namespace game
