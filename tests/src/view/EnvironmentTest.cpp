// The suns, the sky and the sun noise.
#include "ViewFixture.hpp"

#include "engine/core/Random.hpp"
#include "src/clock/GameClock.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/environment/DayCycleSun.hpp"
#include "src/view/environment/SimplexNoise.hpp"
#include "src/view/environment/Sky.hpp"
#include "src/view/environment/Sun.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

using namespace game;

namespace {

// Checks the noise, both suns and the sky against fixed figures. A known permutation table makes
// the noise values repeatable, and the environment sun derives its brightness from that kind of
// noise at the game time. The suns are stepped either by view frames, which also supply zoom and
// clock, or by calling update() directly with a time of day. World positions are read after the
// scene's matrices have been updated. The sky is checked for what it adds to the scene and takes
// away again.
std::array<std::uint8_t, 256> perlinTable() {
    static const int p[256] = {
        151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240,
        21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88,
        237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83,
        111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216,
        80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186,
        3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17,
        182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129,
        22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238,
        210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184,
        84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195,
        78, 66, 215, 61, 156, 180};
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[std::size_t(i)] = std::uint8_t(p[i]);
    return t;
}

} // namespace

TEST(SimplexNoiseTest, MatchesTheReferenceFormulationOnPerlinsTable) {
    const SimplexNoise n(perlinTable());
    struct Case { double x, y, value; };
    const Case cases[] = {{0.5, 0.5, -0.307156514}, {1.3, -2.7, -0.420419350}, {10.25, 3.75, 0.622594689}, {-4.1, 7.9, 0.476313975}};
    for (const auto& c : cases) EXPECT_NEAR(n.noise(c.x, c.y), c.value, 1e-8) << c.x << "," << c.y;
}

TEST(SimplexNoiseTest, RandomTableRepeatsOnceAndStaysWithinItsRange) {
    // Seeding makes the random table the same on every run, so the range checks below cannot pass
    // or fail by chance.
    core::seedRandom(42);
    const SimplexNoise n;
    // The second half repeats the first, so the sum of two byte-sized indexes, at most 510, still
    // falls inside the table.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(n.table()[std::size_t(i)], n.table()[std::size_t(i + 256)]);
    // The limits start at the wrong ends so that samples replace them. Passing ±0.5 later shows
    // that the noise really varies and is not just flat within its range.
    double lo = 1, hi = -1;
    for (int i = 0; i < 20000; ++i) {
        const double v = n.noise(i * 0.037, i * 0.071);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    EXPECT_LT(lo, -0.5);
    EXPECT_GT(hi, 0.5);
    EXPECT_EQ(n.noise(0, 0), 0.0);
}

TEST(EnvironmentSunTest, IntensityIsExactlyPointSixAtTimeZeroAndStaysWithinItsBounds) {
    // The exact 0.6 below rests on this: at the origin the noise adds nothing to the base
    // brightness.
    EXPECT_EQ(SimplexNoise::sun().noise(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(Sun::intensityAt(0), 0.6);
    for (int t = 0; t < 200000; t += 37) {
        const double v = Sun::intensityAt(t);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.24 + 1e-9);
    }
}

TEST(EnvironmentSunTest, ShadowSquareShrinksWithZoom) {
    struct Case { double zoom, half; };
    // A closer view needs less shadow area. At zoom 100 and at 250 the half extent is the same
    // 384, so it stops shrinking there.
    for (auto c : {Case{10, 500}, Case{80, 410}, Case{100, 384}, Case{250, 384}}) EXPECT_EQ(Sun::shadowHalfExtent(c.zoom), c.half);
}

TEST(EnvironmentSunTest, UpdatesFromTheClockAndTheViewsZoomWithAHemisphereAbove) {
    testsupport::resetProcessState();
    SceneView view;
    view.resize({1280, 720, 1});
    double time = 0;
    // The callback reads the local by reference, so assigning to it later moves the sun's time.
    // The variable is declared before the sun and outlives it.
    Sun sun(view, SunParams{.intensity = 1.4f, .gameTime = [&] { return time; }});
    RTSCamera cam(view, RTSCameraParams{.zoom = 10});
    view.runFrameUpdates(0.016);
    EXPECT_FLOAT_EQ(sun.light().intensity, 0.6f);
    EXPECT_FLOAT_EQ(sun.hemisphere().intensity, 1.4f);  // intensity reaches the hemisphere light only
    EXPECT_EQ(sun.light().shadow.camera.right, 500);
    EXPECT_EQ(sun.light().shadow.mapWidth, 4096);
    EXPECT_TRUE(sun.light().castShadow);
    // The extent is recomputed only when the zoom changes.
    sun.light().shadow.camera.right = 1;
    view.runFrameUpdates(0.016);
    EXPECT_EQ(sun.light().shadow.camera.right, 1);
    // A real zoom change replaces the planted value of 1, and the square stays symmetric with 410
    // on one side and -410 on the other.
    cam.camera().zoom = 80;
    view.runFrameUpdates(0.016);
    EXPECT_EQ(sun.light().shadow.camera.right, 410);
    EXPECT_EQ(sun.light().shadow.camera.bottom, -410);
    // The hemisphere light sits one unit above the light; its sky side faces away from the origin.
    view.scene().updateMatrixWorld();
    const glm::vec3 hp = sun.hemisphere().worldPosition();
    EXPECT_EQ(hp, glm::vec3(512, 513, 512));
    time = 12345;
    view.runFrameUpdates(0.016);
    EXPECT_FLOAT_EQ(sun.light().intensity, float(Sun::intensityAt(12345)));
}

TEST(DayCycleSunTest, CirclesOncePerConfiguredDay) {
    testsupport::resetProcessState();
    SceneView view;
    // The null clock makes frames follow the game clock. The table below bypasses it by passing
    // the time straight to update().
    DayCycleSun sun(view, nullptr);
    struct Case { double tod; glm::vec3 position; float light, hemi; };
    // The angle is the share of the day gone by: 21600 of 86400 seconds is a quarter turn, from
    // straight below to -x. The hemisphere light follows the height, 0.8 + 0.5 * y / 100, while
    // the direct light is still at its lowest, 0.1, on the horizon.
    const Case cases[] = {{0, {0, -100, 0}, 0.1f, 0.3f}, {21600, {-100, 0, 0}, 0.1f, 0.8f}, {43200, {0, 100, 0}, 1.0f, 1.3f},
                          {64800, {100, 0, 0}, 0.1f, 0.8f}};
    for (const auto& c : cases) {
        sun.update({c.tod, 24, 60, 60});
        EXPECT_NEAR(sun.light().position.x, c.position.x, 1e-3) << c.tod;
        EXPECT_NEAR(sun.light().position.y, c.position.y, 1e-3) << c.tod;
        EXPECT_NEAR(sun.light().position.z, c.position.z, 1e-3) << c.tod;
        EXPECT_NEAR(sun.light().intensity, c.light, 1e-6) << c.tod;
        EXPECT_NEAR(sun.hemisphere().intensity, c.hemi, 1e-6) << c.tod;
    }
    // A 10-hour day of 10-minute hours: overhead at half the day.
    sun.update({0.5 * 10 * 10 * 60, 10, 10, 60});
    // The day lasts 10 * 10 * 60 = 6000 seconds, so 3000 is noon. A fixed 24-hour day would put
    // the sun near the bottom here.
    EXPECT_NEAR(sun.light().position.y, 100, 1e-3);
    // In world space the rising point lies at about (-54.0, 0, 84.1).
    sun.update({21600, 24, 60, 60});
    view.scene().updateMatrixWorld();
    // Locally this point is (-100, 0, 0). The world figures are -100 * cos(1) and 100 * sin(1), a
    // turn of one radian about the vertical axis, so the two spaces must not be mixed.
    const glm::vec3 w = sun.light().worldPosition();
    EXPECT_NEAR(w.x, -54.03, 0.01);
    EXPECT_NEAR(w.z, 84.15, 0.01);
    EXPECT_EQ(sun.light().shadow.camera.right, 96);
    EXPECT_EQ(sun.light().shadow.mapWidth, 512);
    // Without a clock of its own it follows the game clock.
    GameClock::configurate(43200, 24, 60, 60, 1);
    // The time of day is refreshed before the frame, so that the sun reads noon from the game
    // clock.
    GameClock::updateTod();
    view.runFrameUpdates(0.016);
    EXPECT_NEAR(sun.light().position.y, 100, 1e-3);
    // The game clock is shared by the whole process, so it is set back to the start of the day for
    // whatever runs next.
    GameClock::configurate(0, 24, 60, 60, 1);
    GameClock::updateTod();
}

TEST(SkyTest, DefaultSunDirectionAndSettings) {
    // The squares of these components add up to about 1.10, so the result is not of unit length
    // and code that needs a unit vector has to normalize it.
    const glm::vec3 d = Sky::sunDirection(Sky::kInclination, Sky::kAzimuth);
    EXPECT_NEAR(d.x, -0.809, 1e-3);
    EXPECT_NEAR(d.y, 0.309, 1e-3);
    EXPECT_NEAR(d.z, -0.588, 1e-3);
    testsupport::resetProcessState();
    SceneView view;
    {
        // The inner scope ends the sky's life before the view's, which lets the last check see
        // that it removed its one object from the scene.
        Sky sky(view);
        EXPECT_EQ(sky.material().turbidity, 10);
        EXPECT_EQ(sky.material().rayleigh, 0.5f);
        // Without depth writes the sky cannot hide objects drawn after it.
        EXPECT_FALSE(sky.material().depthWrite);
        EXPECT_EQ(view.scene().children().size(), 1u);
    }
    EXPECT_TRUE(view.scene().children().empty());
}
