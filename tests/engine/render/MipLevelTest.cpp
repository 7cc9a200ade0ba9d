// Mipmap levels made on the CPU: 2 x 2 box averages, colour in linear light.
#include "engine/render/textures/MipLevel.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace render;

namespace {

TEST(MipLevelTest, AveragesEachTwoByTwoBlock) {
    struct Case {
        const char* name;
        int width, height, channels;
        bool srgb;
        std::vector<std::uint8_t> src;
        std::vector<std::uint8_t> expected;  // RGBA
    };
    const Case cases[] = {
        // (10 + 11 + 12 + 14 + 2) / 4 rounds to 12; RGB pictures get opaque alpha.
        {"data rgb", 2, 2, 3, false, {10, 0, 255, 11, 0, 255, 12, 1, 255, 14, 1, 254}, {12, 1, 255, 255}},
        {"data rgba keeps its alpha average", 2, 2, 4, false,
         {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}, {128, 128, 128, 128}},
        // Half black, half white in linear light is 0.5, which sRGB encodes as 188; alpha stays linear.
        {"srgb black and white", 2, 2, 4, true,
         {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}, {188, 188, 188, 128}},
        {"srgb one grey stays", 2, 2, 3, true, std::vector<std::uint8_t>(12, 77), {77, 77, 77, 255}},
        // A side of 1 averages along the other side only.
        {"column", 1, 4, 3, false, {0, 0, 0, 100, 100, 100, 200, 200, 200, 250, 250, 250}, {50, 50, 50, 255, 225, 225, 225, 255}},
        {"row", 4, 1, 3, false, {0, 0, 0, 100, 100, 100, 200, 200, 200, 250, 250, 250}, {50, 50, 50, 255, 225, 225, 225, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(halveImage(c.src.data(), c.width, c.height, c.channels, c.srgb), c.expected);
    }
}

// Each block of a bigger picture lands in its own texel, row by row.
TEST(MipLevelTest, EachBlockGoesToItsOwnTexel) {
    constexpr int kW = 8, kH = 4;
    std::vector<std::uint8_t> src(kW * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &src[std::size_t((y * kW + x) * 4)];
            p[0] = std::uint8_t(x / 2 * 10);  // constant over each block
            p[1] = std::uint8_t(y / 2 * 10);
            p[2] = 0;
            p[3] = 255;
        }
    const auto out = halveImage(src.data(), kW, kH, 4, false);
    ASSERT_EQ(out.size(), std::size_t(4 * 2 * 4));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(out[std::size_t((y * 4 + x) * 4)], x * 10) << x << "," << y;
            EXPECT_EQ(out[std::size_t((y * 4 + x) * 4 + 1)], y * 10) << x << "," << y;
        }
}

} // namespace
