/*
 * Checks the menu backdrop's arithmetic without drawing: the easing of title and camera, stepped
 * until it reports its end, and the placement, motion, fading and draw order of the cloud puffs.
 * The cloud tests use the environment's own near and far banks and feed the puffs a fixed number
 * sequence, so each run sees the same clouds. Updating a cloud works out size, roll and opacity
 * for a camera position, so the tests update before they read them.
 */
#include "src/menu/backdrop/CloudVolume.hpp"
#include "src/menu/backdrop/MainMenuEnvironment.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using game::CloudPuffs;
using game::MainMenuEnvironment;
using game::MainMenuScene;

TEST(MenuBackdropEasing, SwellAndRiseCountFramesStopAndNeverStartAgain) {
    struct Case {
        const char* name;
        float start, stop;
        int frames;
        bool (*step)(glm::vec3&);
        int axis;
    } cases[] = {
        {"title swell", 0.94f, 0.97f, 693, [](glm::vec3& v) { return MainMenuScene::swellTitle(v); }, 0},
        {"camera rise", 8.0f, 8.04f, 409, [](glm::vec3& v) { return MainMenuScene::riseCamera(v); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glm::vec3 v(c.start);
        int moved = 0;
        while (c.step(v)) ++moved;
        // Counts the calls that returned true; the one that returns false ends the loop and is not
        // counted.
        EXPECT_EQ(moved, c.frames);
        // Together with the next check: the last step may pass the stop by up to 2e-4 but must not
        // fall short of it.
        EXPECT_NEAR(v[c.axis], c.stop, 2e-4);
        EXPECT_GE(v[c.axis], c.stop);
    }
    glm::vec3 scale(0.94f);
    MainMenuScene::swellTitle(scale);
    EXPECT_FLOAT_EQ(scale.y, scale.x) << "the swell scales all three axes alike";
}

namespace {
// A fixed sequence of draws, so the puffs' placement is known.
std::function<double()> cycle() {
    // The counter lives in the closure, so each cycle() starts afresh: 0.37, 0.74, then 1.11
    // wrapped to 0.11.
    return [i = 0]() mutable { return std::fmod(0.37 * ++i, 1.0); };
}
} // namespace

TEST(MenuBackdropClouds, PuffsFillTheBoxLargerNearTheMiddle) {
    CloudPuffs cloud(MainMenuEnvironment::nearClouds(), cycle());
    ASSERT_EQ(cloud.puffs().size(), 20u);
    for (const auto& p : cloud.puffs()) {
        EXPECT_LE(std::abs(p.offset.x), 5.0f);
        EXPECT_LE(std::abs(p.offset.y), 1.0f);
        EXPECT_LE(std::abs(p.offset.z), 1.0f);
        EXPECT_GE(p.baseSize, CloudPuffs::kBaseSize / 4);
        EXPECT_LE(p.baseSize, CloudPuffs::kBaseSize);
    }
    const auto& a = cloud.puffs()[0];
    for (const auto& b : cloud.puffs()) {
        // Dividing by the half extents measures distance relative to the box, so a puff at the end
        // of the long x axis counts as far out as one at the top.
        if (glm::length(b.offset / CloudPuffs::kHalfExtents) < glm::length(a.offset / CloudPuffs::kHalfExtents)) {
            EXPECT_GE(b.baseSize, a.baseSize);
        }
    }
}

TEST(MenuBackdropClouds, FarBankStillNearBankTurnsAndSwellsWithinItsRange) {
    struct Case {
        const char* name;
        game::CloudVolumeParams params;
        bool moves;
    } cases[] = {
        {"far, speed 0", MainMenuEnvironment::farClouds(), false},
        {"near, speed 0.08", MainMenuEnvironment::nearClouds(), true},
    };
    const glm::vec3 camera(0, 8, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloudPuffs cloud(c.params, cycle());
        // A step of 0 seconds works out the starting pose without moving time on.
        cloud.update(0, c.params.position, camera);
        // A copy, so the updates below leave it as the state to compare with.
        const auto before = cloud.puffs();
        double minSize = 1e9, maxSize = 0;
        for (int frame = 0; frame < 60 * 120; ++frame) {  // two minutes at 60 redraws a second
            cloud.update(1.0 / 60, c.params.position, camera);
            for (const auto& p : cloud.puffs()) {
                EXPECT_GE(p.size, p.baseSize - 1e-4f);
                EXPECT_LE(p.size, p.baseSize + CloudPuffs::kSwell + 1e-4f);
                // The extremes run over the whole bank and all frames: some puff must come near
                // each end of the swell, not every one.
                minSize = std::min(minSize, double(p.size - p.baseSize));
                maxSize = std::max(maxSize, double(p.size - p.baseSize));
            }
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            const auto& was = before[i];
            const auto& now = cloud.puffs()[i];
            EXPECT_EQ(now.offset, was.offset) << "puffs never drift";
            if (c.moves) {
                // 0.08 rad/s for 120 s: 9.6 rad of turn, in the puff's own direction.
                EXPECT_NEAR(now.roll - was.roll, now.spin * 0.08f * 120, 1e-2);
            } else {
                // Compared exactly: at speed 0 the updates may not add even a rounding error.
                EXPECT_EQ(now.roll, was.roll);
                EXPECT_EQ(now.size, was.size);
            }
        }
        if (c.moves) {
            EXPECT_LT(minSize, 0.5) << "the swell reaches down to the base size";
            EXPECT_GT(maxSize, 3.5) << "and up to base + 4";
        }
    }
}

TEST(MenuBackdropClouds, PuffsNearTheCameraFadeAndDrawFarthestFirst) {
    auto params = MainMenuEnvironment::nearClouds();
    // With scale 1, position plus offset is where a puff stands, which the distances below rely
    // on.
    params.scale = 1;
    CloudPuffs cloud(params, cycle());
    // The shares fit distance / 10, capped at 1: 5 gives 0.5, and both 10 and 20 give full
    // opacity.
    struct Case { float distance, share; } cases[] = {{20, 1}, {10, 1}, {5, 0.5f}, {0, 0}};
    for (const Case& c : cases) {
        // The camera straight in front of puff 0 at the given distance.
        const glm::vec3 puff = params.position + cloud.puffs()[0].offset;
        cloud.update(0, params.position, puff + glm::vec3(0, 0, c.distance));
        EXPECT_NEAR(cloud.puffs()[0].opacity, params.opacity * c.share, 1e-6) << "at " << c.distance;
    }
    const glm::vec3 camera(0, 8, 24);
    // The order holds indices into puffs(), and puffs at equal distance may come either way round.
    const auto order = cloud.backToFront(params.position, camera);
    ASSERT_EQ(order.size(), 20u);
    for (std::size_t k = 1; k < order.size(); ++k)
        EXPECT_GE(glm::length(params.position + cloud.puffs()[order[k - 1]].offset - camera),
                  glm::length(params.position + cloud.puffs()[order[k]].offset - camera));
}
