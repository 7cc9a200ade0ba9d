#pragma once
// Buffers and helpers shared by the texture generators: a float field, 8-bit RGB images, parallel
// row loops, and the conversions every material needs (height to normal map, cavity to AO).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

// Runs body(row) for rows [0, rows) on the machine's cores.
void parallelRows(int rows, const std::function<void(int)>& body);

struct Field {
    int width = 0, height = 0;
    std::vector<float> v;
    Field() = default;
    Field(int w, int h) : width(w), height(h), v(static_cast<std::size_t>(w) * h, 0.0f) {}
    float& at(int x, int y) { return v[static_cast<std::size_t>(y) * width + x]; }
    float at(int x, int y) const { return v[static_cast<std::size_t>(y) * width + x]; }
    float clamped(int x, int y) const {
        return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }
    float wrapped(int x, int y) const {
        x %= width; y %= height;
        return at(x < 0 ? x + width : x, y < 0 ? y + height : y);
    }
    // Bilinear sample at texel-space coordinates (texel centres at integers), clamped at the edges.
    float sample(float x, float y) const;
    void minMax(float& lo, float& hi) const;
};

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> px;
    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h * 3, 0) {}
    std::uint8_t* row(int y) { return px.data() + static_cast<std::size_t>(y) * width * 3; }
};

struct Rgb { float r, g, b; };
inline Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb hex(std::uint32_t c) {
    return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f};
}
inline std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
}
inline void put(std::uint8_t* p, Rgb c) { p[0] = toByte(c.r); p[1] = toByte(c.g); p[2] = toByte(c.b); }
inline float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Tangent-space normal map (green = +v, the image's rows going down) of a height field given in
// texels; `strength` scales the slopes. `wrap` samples across the edges for tiling textures.
RgbImage normalMap(const Field& height, float strength, bool wrap);
// Separable box blur of the given radius (in texels), repeated `passes` times.
Field boxBlur(const Field& f, int radius, int passes, bool wrap);
// Ambient occlusion from cavities: how far each texel lies below its blurred surroundings.
Field cavityOcclusion(const Field& height, const std::vector<int>& radii, float strength, bool wrap);
RgbImage grey(const Field& f);
// Resamples a field to another size (bilinear).
Field resample(const Field& f, int width, int height);

} // namespace assetgen

namespace assetgen {
// Prints how long a step took when ASSETGEN_TIMING is set; for tuning the generator.
class StepTimer {
public:
    explicit StepTimer(const char* name);
    ~StepTimer();
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;
private:
    const char* name_;
    double start_;
};
} // namespace assetgen
