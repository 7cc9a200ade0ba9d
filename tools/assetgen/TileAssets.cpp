// Seamless tiles: two 128 x 128 grass tiles with their normal maps, and the dark green marble of
// the interface bars. Everything is built on wrapping lattices, so each tile meets itself at the
// edges. The palette images derive their colours from one or two parameters, which gives exact
// 256-colour palettes without a quantiser.
#include "tools/assetgen/Noise.hpp"
#include "tools/assetgen/Output.hpp"

#include <cmath>

namespace assetgen {

namespace {

constexpr std::uint32_t kSeed = 0x6A55u;
constexpr float kPi = 3.14159265f;

// Grass seen from above: many short blades at random angles, stamped with wrap-around.
Field grassBlades(int size, int blades, std::uint32_t seed) {
    Field h(size, size);
    for (int b = 0; b < blades; ++b) {
        const float x0 = hashUnit(b, 0, seed) * size, y0 = hashUnit(b, 1, seed) * size;
        const float angle = hashUnit(b, 2, seed) * 2.0f * kPi;
        const float len = 5.0f + hashUnit(b, 3, seed) * 9.0f;
        const float tall = 0.5f + hashUnit(b, 4, seed) * 0.5f;
        const int steps = int(len * 2.0f);
        for (int s = 0; s <= steps; ++s) {
            const float t = s / float(steps);
            const int x = int(std::floor(x0 + std::cos(angle) * len * t));
            const int y = int(std::floor(y0 + std::sin(angle) * len * t));
            float& cell = h.at(((x % size) + size) % size, ((y % size) + size) % size);
            cell = std::max(cell, tall * (0.4f + 0.6f * t));  // a blade rises towards its tip
        }
    }
    // Soft ground under the blades.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            h.at(x, y) = std::max(h.at(x, y), 0.15f + 0.1f * fbm(x / 32.0f, y / 32.0f, seed + 9, {3, 0.5f, 4}));
    return h;
}

// 16 x 16 palette over two parameters in [0, 1].
PaletteImage twoParameterPalette(int size, const Field& a, const Field& b, Rgb (*colour)(float, float)) {
    PaletteImage img{size, size, std::vector<std::uint8_t>(std::size_t(size) * size), {}};
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const Rgb c = colour((i + 0.5f) / 16.0f, (j + 0.5f) / 16.0f);
            img.palette.push_back({toByte(c.r), toByte(c.g), toByte(c.b)});
        }
    for (std::size_t k = 0; k < img.index.size(); ++k) {
        const int i = std::clamp(int(a.v[k] * 16.0f), 0, 15), j = std::clamp(int(b.v[k] * 16.0f), 0, 15);
        img.index[k] = std::uint8_t(j * 16 + i);
    }
    return img;
}

Rgb grass2Colour(float height, float hue) {
    const Rgb low = mix(hex(0x2c4a1c), hex(0x3a4a1c), hue), high = mix(hex(0x7fb04a), hex(0x9aa84c), hue);
    return mix(low, high, height);
}

Rgb normalColour(float nx, float ny) {
    const float x = nx * 2.0f - 1.0f, y = ny * 2.0f - 1.0f;
    const float z = std::sqrt(std::max(0.05f, 1.0f - x * x - y * y));
    const float inv = 1.0f / std::sqrt(x * x + y * y + z * z);
    return {x * inv * 0.5f + 0.5f, y * inv * 0.5f + 0.5f, z * inv * 0.5f + 0.5f};
}

void normalParameters(const Field& h, float strength, Field& a, Field& b) {
    a = Field(h.width, h.height);
    b = Field(h.width, h.height);
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            const float dx = (h.wrapped(x + 1, y) - h.wrapped(x - 1, y)) * 0.5f * strength;
            const float dy = (h.wrapped(x, y + 1) - h.wrapped(x, y - 1)) * 0.5f * strength;
            const float inv = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
            // Limit to the palette's reach of +-0.8 so steep blade edges keep their direction.
            a.at(x, y) = std::clamp(-dx * inv, -0.8f, 0.8f) / 1.6f + 0.5f;
            b.at(x, y) = std::clamp(-dy * inv, -0.8f, 0.8f) / 1.6f + 0.5f;
        }
}

} // namespace

void generateTiles(Output& out) {
    constexpr int kTile = 128;
    {   // grass2: 8-bit palette colour and normal map (the region terrain's grass).
        const Field h = grassBlades(kTile, 900, kSeed);
        Field hue(kTile, kTile);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
                hue.at(x, y) = 0.5f + 0.5f * fbm(x / 32.0f, y / 32.0f, kSeed + 1, {3, 0.5f, 4});
        out.put("/assets/grass2_128-BkF0SK80.png", encodePngPalette(twoParameterPalette(kTile, h, hue, grass2Colour)));
        Field a, b;
        normalParameters(h, 2.5f, a, b);
        out.put("/assets/grass2_128_normal-r6BEGK6_.png", encodePngPalette(twoParameterPalette(kTile, a, b, normalColour)));
    }
    {   // grass3: 8-bit RGB colour and normal map (the close-up terrain's grass).
        const Field h = grassBlades(kTile, 2000, kSeed + 7);
        RgbImage img(kTile, kTile);
        const Rgb soil = hex(0x3d4722), dark = hex(0x35551f), light = hex(0x8db653), dryTip = hex(0xb5b565);
        for (int y = 0; y < kTile; ++y) {
            std::uint8_t* p = img.row(y);
            for (int x = 0; x < kTile; ++x, p += 3) {
                const float hv = h.at(x, y), n = fbm(x / 16.0f, y / 16.0f, kSeed + 8, {3, 0.5f, 8});
                Rgb c = mix(soil, dark, smoothstep(0.15f, 0.4f, hv));
                c = mix(c, light, smoothstep(0.4f, 0.95f, hv));
                c = mix(c, dryTip, smoothstep(0.3f, 0.7f, n) * smoothstep(0.6f, 1.0f, hv) * 0.5f);
                put(p, c);
            }
        }
        out.put("/assets/grass3_128-BQGHsxFl.png", encodePngRgb(img, 9));
        out.put("/assets/grass3_128_normal-DjXY5JK9.png", encodePngRgb(normalMap(h, 2.5f, true), 9));
    }
    {   // Dark green marble: veins along a diagonal, bent by noise; 256 shades along one ramp.
        constexpr int kSize = 1024;
        PaletteImage img{kSize, kSize, std::vector<std::uint8_t>(std::size_t(kSize) * kSize), {}};
        const Rgb stops[] = {hex(0x08170f), hex(0x0f2a1c), hex(0x1a3f2b), hex(0x2f5a43), hex(0x6f9582), hex(0xc9dccf)};
        for (int i = 0; i < 256; ++i) {
            const float t = i / 255.0f * 5.0f;
            const int k = std::min(4, int(t));
            const Rgb c = mix(stops[k], stops[k + 1], t - k);
            img.palette.push_back({toByte(c.r), toByte(c.g), toByte(c.b)});
        }
        parallelRows(kSize, [&](int y) {
            for (int x = 0; x < kSize; ++x) {
                const float u = x / float(kSize), v = y / float(kSize);
                const float warp = fbm(u * 4.0f, v * 4.0f, kSeed + 20, {6, 0.55f, 4}) * 3.0f;
                const float vein = 1.0f - std::fabs(std::sin(2.0f * kPi * (2.0f * u + 1.0f * v) + warp));
                const float fine = 1.0f - std::fabs(std::sin(2.0f * kPi * (5.0f * u - 3.0f * v) + warp * 1.7f));
                const float cloud = fbm(u * 8.0f, v * 8.0f, kSeed + 21, {5, 0.5f, 8}) * 0.5f + 0.5f;
                const float t = 0.12f + cloud * 0.35f + std::pow(vein, 18.0f) * 0.55f + std::pow(fine, 40.0f) * 0.25f;
                img.index[std::size_t(y) * kSize + x] = std::uint8_t(std::clamp(t, 0.0f, 1.0f) * 255.0f);
            }
        });
        out.put("/assets/marble-darkgreen-D46t2rlS.png", encodePngPalette(img));
    }
}

} // namespace assetgen
