/*
 * Checks the sRGB conversions and the ACES tone mapping against fixed numbers, so a change to any
 * constant in the curves shows up.
 */
#include "engine/render/scene/Color.hpp"

#include <gtest/gtest.h>

using namespace render;

TEST(ColorTest, SrgbDecodeMatchesPublishedValues) {
    const std::pair<int, float> cases[] = {{0x80, 0.2158605f}, {0x44, 0.0578054f}, {0x88, 0.2462013f}, {0x10, 0.0051815f}};
    for (auto [byte, linear] : cases) EXPECT_NEAR(srgbToLinear(float(byte) / 255.0f), linear, 1e-6f) << byte;
    // The top byte is red and the lowest blue, and both come out decoded to linear: 0x80 gives
    // 0.2158605, not 0.50.
    EXPECT_NEAR(hexColor(0x804410).r, 0.2158605f, 1e-6f);
    EXPECT_NEAR(hexColor(0x804410).b, 0.0051815f, 1e-6f);
}

TEST(ColorTest, AcesFilmicAtExposure1point2MatchesTable) {
    struct Case { glm::vec3 in, toneMapped, screen; };
    const Case cases[] = {
        {glm::vec3(0.18f), glm::vec3(0.26534f), glm::vec3(141)},
        {glm::vec3(1.0f), glm::vec3(0.80356f), glm::vec3(232)},
        {glm::vec3(4.0f), glm::vec3(0.96304f), glm::vec3(251)},
        {{0.5f, 0.2f, 0.1f}, {0.64545f, 0.31379f, 0.15453f}, {210, 152, 110}},
    };
    for (const auto& c : cases) {
        const glm::vec3 t = acesFilmic(c.in, 1.2f);
        // The same colour after sRGB encoding, scaled to 0..255 and rounded: 0.18 maps to 0.26534,
        // encodes to about 0.552 and ends as 141.
        const glm::vec3 s = screenValue(c.in, 1.2f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(t[i], c.toneMapped[i], 2e-5f);
            EXPECT_EQ(s[i], c.screen[i]);
        }
    }
}

TEST(ColorTest, EncodeIsLinearBelowThresholdAndInvertsDecode) {
    // 0.002 lies below the sRGB threshold of 0.0031308, where the curve is a straight line.
    EXPECT_FLOAT_EQ(linearToSrgb(0.002f), 0.002f * 12.92f);
    for (float c : {0.01f, 0.2f, 0.5f, 0.9f}) EXPECT_NEAR(linearToSrgb(srgbToLinear(c)), c, 2e-4f);
}
