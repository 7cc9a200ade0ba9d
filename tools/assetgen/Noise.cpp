/*
 * Builds repeatable noise from an integer hash. The hash picks a gradient at each lattice corner,
 * gradientNoise blends the four corners round a point, and fbm and ridged add up octaves of that
 * at doubling frequency. No state is kept between calls, so the seed and the arguments decide
 * everything.
 */
#include "tools/assetgen/Noise.hpp"

#include <cmath>

namespace assetgen {

// Unsigned arithmetic wraps by definition, so negative coordinates and overflow behave the same
// everywhere. The closing shifts and multiplies carry high bits down, which matters because corner
// uses only the lowest four.
std::uint32_t hash2(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float hashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // Keeps 24 bits, which a float holds exactly. The largest result is 16777215 / 16777216, so
    // rounding cannot produce 1.
    return static_cast<float>(hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// Sixteen evenly spread unit gradients: enough directions that no grid-aligned streaks show.
constexpr float kGrad[16][2] = {
    {1.0f, 0.0f}, {0.92388f, 0.38268f}, {0.70711f, 0.70711f}, {0.38268f, 0.92388f},
    {0.0f, 1.0f}, {-0.38268f, 0.92388f}, {-0.70711f, 0.70711f}, {-0.92388f, 0.38268f},
    {-1.0f, 0.0f}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
    {0.0f, -1.0f}, {0.38268f, -0.92388f}, {0.70711f, -0.70711f}, {0.92388f, -0.38268f}};

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, which hides the cell borders.
inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline int wrap(int i, int period) {
    if (period <= 0) return i;
    int m = i % period;
    // The remainder keeps the sign of i, so wrap(-1, 4) is first -1 and then 3.
    return m < 0 ? m + period : m;
}

inline float corner(int ix, int iy, float dx, float dy, std::uint32_t seed) {
    const float* g = kGrad[hash2(ix, iy, seed) & 15u];
    return g[0] * dx + g[1] * dy;
}

} // namespace

float gradientNoise(float x, float y, std::uint32_t seed, int period) {
    // floor rather than truncation: -0.25 belongs to cell -1 at offset 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float dx = x - fx, dy = y - fy;
    // Each corner wraps separately, so with period 4 cell 3 blends corners 3 and 0 and meets the
    // first cell without a seam.
    const int ax = wrap(x0, period), bx = wrap(x0 + 1, period);
    const int ay = wrap(y0, period), by = wrap(y0 + 1, period);
    const float n00 = corner(ax, ay, dx, dy, seed);
    const float n10 = corner(bx, ay, dx - 1.0f, dy, seed);
    const float n01 = corner(ax, by, dx, dy - 1.0f, seed);
    const float n11 = corner(bx, by, dx - 1.0f, dy - 1.0f, seed);
    const float u = fade(dx), v = fade(dy);
    const float a = n00 + (n10 - n00) * u;
    const float b = n01 + (n11 - n01) * u;
    // Unit gradients reach at most about 0.707 at a cell's centre; the square root of 2 stretches
    // that to 1.
    return 1.41421356f * (a + (b - a) * v);
}

// Each octave gets its own seed so the layers do not line up. The period doubles with the
// frequency, which keeps the tile size in the caller's coordinates. At least one octave is needed,
// as the sum is divided by the total amplitude.
float fbm(float x, float y, std::uint32_t seed, const FbmDesc& desc) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    int period = desc.period;
    for (int o = 0; o < desc.octaves; ++o) {
        sum += amp * gradientNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u, period);
        norm += amp;
        amp *= desc.gain;
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
    }
    return sum / norm;
}

float ridged(float x, float y, std::uint32_t seed, const FbmDesc& desc) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f, weight = 1.0f;
    int period = desc.period;
    for (int o = 0; o < desc.octaves; ++o) {
        // Noise crossing zero gives the crest value 1, and squaring sharpens it: noise of 0.5
        // falls to 0.25.
        float r = 1.0f - std::fabs(gradientNoise(x, y, seed + static_cast<std::uint32_t>(o) * 131u, period));
        r *= r;
        sum += amp * r * weight;
        weight = r;  // crests feed the next octave, so detail gathers on the ridges
        norm += amp;
        amp *= desc.gain;
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
    }
    return sum / norm;
}

} // namespace assetgen
