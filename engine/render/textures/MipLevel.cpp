/*
 * Halves an image on the CPU by averaging 2 x 2 blocks of texels into one RGBA texel. For sRGB
 * pictures the colour bytes go through a table to 16-bit linear light, are averaged there and
 * return through a second table; other bytes are averaged directly.
 */
#include "engine/render/textures/MipLevel.hpp"

#include "engine/render/scene/Color.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace render {

namespace {

// sRGB bytes to linear light in 16 bits, and back through a table indexed by linear light in
// 16 bits: an average of four decoded texels re-encodes with one table read.
struct SrgbTables {
    std::array<std::uint16_t, 256> toLinear{};
    std::vector<std::uint8_t> toSrgb = std::vector<std::uint8_t>(65536);
    SrgbTables() {
        for (int i = 0; i < 256; ++i) toLinear[std::size_t(i)] = std::uint16_t(std::lround(srgbToLinear(float(i) / 255.0f) * 65535.0f));
        for (int i = 0; i < 65536; ++i)
            toSrgb[std::size_t(i)] = std::uint8_t(std::lround(linearToSrgb(float(i) / 65535.0f) * 255.0f));
    }
};

// Built on the first sRGB call and then shared; C++ makes the initialisation of a local static
// thread-safe.
const SrgbTables& srgbTables() {
    static const SrgbTables tables;
    return tables;
}

} // namespace

// When a side is 1 its step is 0, so the same texels are counted twice and the divisor stays 4: a
// column with values 10 and 20 gives (10 + 10 + 20 + 20 + 2) / 4 = 15.
std::vector<std::uint8_t> halveImage(const std::uint8_t* src, int width, int height, int channels, bool srgb) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    // A side of 1 is averaged along the other side only.
    const int dx = width > 1 ? channels : 0;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(channels);
    const std::size_t dy = height > 1 ? rowBytes : 0;
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
    const SrgbTables* tables = srgb ? &srgbTables() : nullptr;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = src + std::size_t(height > 1 ? 2 * y : 0) * rowBytes;
        std::uint8_t* o = out.data() + std::size_t(y) * std::size_t(w) * 4;
        for (int x = 0; x < w; ++x, o += 4) {
            const std::uint8_t* a = row + std::size_t(width > 1 ? 2 * x : 0) * std::size_t(channels);
            const std::uint8_t* b = a + dx;
            const std::uint8_t* c = a + dy;
            const std::uint8_t* d = c + dx;
            for (int k = 0; k < 3; ++k) {
                if (tables) {
                    const auto& lin = tables->toLinear;
                    // Four times 65535 is 262140, so the rounded quarter is at most 65535, the
                    // table's last index. Two black and two white texels give 32768, which encodes
                    // to about 188, where a plain byte average would give 128.
                    const unsigned sum = unsigned(lin[a[k]]) + lin[b[k]] + lin[c[k]] + lin[d[k]];
                    o[k] = tables->toSrgb[(sum + 2) / 4];
                } else {
                    o[k] = std::uint8_t((unsigned(a[k]) + b[k] + c[k] + d[k] + 2) / 4);
                }
            }
            // Alpha is coverage, not light, so it skips the tables; three-channel input becomes
            // opaque.
            o[3] = channels == 4 ? std::uint8_t((unsigned(a[3]) + b[3] + c[3] + d[3] + 2) / 4) : 255;
        }
    }
    return out;
}

} // namespace render
