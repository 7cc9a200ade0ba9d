#include "engine/render/passes/SmaaTextures.hpp"

#include <gtest/gtest.h>

using namespace render::smaa;

TEST(SmaaTexturesTest, SearchTableHoldsOnlyZeroOneOrTwoSteps) {
    const auto t = searchTexture();
    ASSERT_EQ(t.size(), std::size_t(kSearchWidth * kSearchHeight));
    int ones = 0, twos = 0;
    for (auto v : t) {
        ASSERT_TRUE(v == 0 || v == 127 || v == 254) << int(v);
        ones += v == 127;
        twos += v == 254;
    }
    EXPECT_GT(ones, 0);
    EXPECT_GT(twos, 0);
    // Stored row r holds the top flags y = 32 - r; y = 21 (only e3 set) lies in row 11: continue one step when no crossing edge.
    EXPECT_EQ(t[11 * kSearchWidth + 0], 127);       // left half, no left flags
    EXPECT_EQ(t[11 * kSearchWidth + 33 + 0], 127);  // right half
    // y = 28 (e2, e3) in row 4 with no left flags: two steps either way.
    EXPECT_EQ(t[4 * kSearchWidth + 0], 254);
    EXPECT_EQ(t[4 * kSearchWidth + 33], 254);
    // A crossing edge at e3 (x = 21) stops the left search after one step and the right search at once.
    EXPECT_EQ(t[4 * kSearchWidth + 21], 127);
    EXPECT_EQ(t[4 * kSearchWidth + 33 + 21], 0);
}

TEST(SmaaTexturesTest, AreaOfStraightAndFlatPatterns) {
    // A straight line from (0, 0.5) to (1, -0.5) over one pixel splits it in two equal triangles.
    const glm::vec2 a = orthogonalArea(7, 0, 0, 0);
    EXPECT_NEAR(a.x, 0.125f, 1e-6f);
    EXPECT_NEAR(a.y, 0.125f, 1e-6f);
    // Patterns without a crossing have no area; Z shapes are symmetric in left and right.
    for (int p : {0, 5, 10, 15}) EXPECT_EQ(orthogonalArea(p, 3, 9, 0), glm::vec2(0));
    const glm::vec2 l = orthogonalArea(1, 2, 8, 0);
    EXPECT_GT(l.x + l.y, 0);
    EXPECT_EQ(orthogonalArea(1, 8, 2, 0), glm::vec2(0));  // an L shape only counts on its near side
    const auto tex = areaTexture();
    ASSERT_EQ(tex.size(), std::size_t(kAreaWidth * kAreaHeight * 2));
    // Pattern 7 sits in cell (4, 3); texel (0, 0) is left = right = 0.
    const std::size_t i = std::size_t((3 * 16) * kAreaWidth + 4 * 16) * 2;
    EXPECT_EQ(tex[i], 31);
    EXPECT_EQ(tex[i + 1], 31);
    // The diagonal half and the other subsample blocks stay empty.
    EXPECT_EQ(tex[std::size_t(10 * kAreaWidth + 100) * 2], 0);
    EXPECT_EQ(tex[std::size_t(200 * kAreaWidth + 10) * 2], 0);
}
