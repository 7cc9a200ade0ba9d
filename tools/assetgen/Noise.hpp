#pragma once
// Deterministic gradient noise for the generator. Every function is pure: the same arguments give
// the same value on every machine, so the generated assets never change unless this code does.
// A `period` > 0 makes the lattice wrap, which is how the tiling textures stay seamless.
#include <cstdint>

namespace assetgen {

std::uint32_t hash2(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Uniform in [0, 1).
float hashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Perlin-style gradient noise, roughly in [-1, 1].
float gradientNoise(float x, float y, std::uint32_t seed, int period = 0);

struct FbmDesc {
    int octaves = 5;
    float gain = 0.5f;
    int period = 0;  // period of the first octave; each octave doubles it
};
// Fractal sum, normalised to roughly [-1, 1].
float fbm(float x, float y, std::uint32_t seed, const FbmDesc& desc = {});
// Ridged fractal (sharp crests), in [0, 1].
float ridged(float x, float y, std::uint32_t seed, const FbmDesc& desc = {});

} // namespace assetgen
