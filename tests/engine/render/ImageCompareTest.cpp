/*
 * Checks compareImages on tiny images whose largest difference, mean and position can be worked
 * out by hand.
 */
#include "engine/render/headless/ImageCompare.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace render;

namespace {

Image grey(int w, int h, std::uint8_t v) {
    Image img{w, h, {}};
    img.rgba.assign(std::size_t(w * h * 4), v);
    return img;
}

// Takes the image by value, so the shared base stays unchanged.
Image withPixel(Image img, int x, int y, int c, std::uint8_t v) {
    // Rows run one after another with four bytes a pixel: in a 4-wide image x 3, y 1, channel 2 is
    // byte (1 * 4 + 3) * 4 + 2 = 30.
    img.rgba[std::size_t((y * img.width + x) * 4 + c)] = v;
    return img;
}

TEST(ImageCompareTest, ReportsLargestAndMeanDifferenceAndWhere) {
    const Image base = grey(4, 2, 100);
    struct Case {
        const char* what;
        Image other;
        std::optional<ImageRect> area;
        int max;
        double mean;
        int maxX, maxY, maxChannel;
    };
    // The mean is taken over the channels compared: 32 over 4 * 2 * 4 = 32 bytes is 1.0. The
    // clamped area keeps only pixel (0, 0), so 100 over 4 channels is 25.
    const Case cases[] = {
        {"identical", base, std::nullopt, 0, 0.0, 0, 0, 0},
        {"one channel off", withPixel(base, 3, 1, 2, 132), std::nullopt, 32, 1.0, 3, 1, 2},
        {"every channel off by one", grey(4, 2, 101), std::nullopt, 1, 1.0, 0, 0, 0},
        {"difference outside the area", withPixel(base, 3, 1, 0, 0), ImageRect{0, 0, 2, 2}, 0, 0.0, 0, 0, 0},
        {"area clamped to the image", withPixel(base, 0, 0, 3, 0), ImageRect{-5, -5, 6, 6}, 100, 25.0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        const ImageDifference d = compareImages(c.other, base, c.area);
        EXPECT_TRUE(d.sameSize) << c.what;
        EXPECT_EQ(d.max, c.max) << c.what;
        EXPECT_DOUBLE_EQ(d.mean, c.mean) << c.what;
        EXPECT_EQ(d.maxX, c.maxX) << c.what;
        EXPECT_EQ(d.maxY, c.maxY) << c.what;
        EXPECT_EQ(d.maxChannel, c.maxChannel) << c.what;
    }
    // Both hold 32 bytes, so only the dimensions tell them apart.
    EXPECT_FALSE(compareImages(grey(4, 2, 0), grey(2, 4, 0)).sameSize);
}

} // namespace
