// Point lights: any number of them shares one shader program; over the fixed number of slots the
// lights that light the middle of the view most are kept.
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Light.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "tests/support/ImageMatch.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace render;

namespace {

struct Lamp {
    glm::vec2 at;  // over the plane, 2 units in front of it
    float intensity;
};

class PointLightsGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = std::make_unique<HeadlessContext>(64, 64); }
    static void TearDownTestSuite() { context.reset(); }
    static inline std::unique_ptr<HeadlessContext> context;

    // A grey lit plane facing the camera, 1 unit = 1 pixel, lit only by the lamps.
    static Image draw(const std::vector<Lamp>& lamps, Renderer& renderer) {
        Scene scene;
        auto mat = std::make_shared<StandardMaterial>();
        mat->color = glm::vec3(0.5f);
        scene.add(std::make_shared<Mesh>(makePlane(64, 64), mat));
        for (const Lamp& l : lamps) {
            auto light = std::make_shared<PointLight>();
            light->position = {l.at, 2};
            light->intensity = l.intensity;
            scene.add(light);
        }
        OrthographicCamera cam({-32, 32, 32, -32, 0.1f, 100, 1});
        cam.position = {0, 0, 10};
        context->bindScreen();
        renderer.render(scene, cam, context->width(), context->height());
        return context->read();
    }
    // Eight lamps around the middle of the view.
    static std::vector<Lamp> ring() {
        std::vector<Lamp> r;
        for (int i = 0; i < 8; ++i) r.push_back({{float(i % 4) * 8 - 12, i < 4 ? -6.0f : 6.0f}, 20});
        return r;
    }
};

TEST_F(PointLightsGLTest, AnyNumberOfLightsSharesOneProgram) {
    Renderer renderer;
    draw({{{0, 0}, 20}}, renderer);
    const std::uint32_t programs = renderer.stats().programs;
    for (int n : {2, 3, 8, 9, 40}) {
        std::vector<Lamp> lamps;
        for (int i = 0; i < n; ++i) lamps.push_back({{float(i % 8) * 6 - 21, float(i / 8) * 6 - 12}, 5});
        draw(lamps, renderer);
        EXPECT_EQ(renderer.stats().programs, programs) << n << " lights";
        EXPECT_EQ(renderer.stats().pointLights, std::uint32_t(n));
    }
}

TEST_F(PointLightsGLTest, FewerLightsThanSlotsAllShineAndNoneLingers) {
    Renderer renderer;
    const Image one = draw({{{-16, 0}, 20}}, renderer);
    const Image two = draw({{{-16, 0}, 20}, {{16, 0}, 20}}, renderer);
    EXPECT_GT(two.at(48, 32, 0), one.at(48, 32, 0) + 40) << "the second light shines under itself";
    // After a frame of three lights, a frame of one shows that one only.
    draw({{{-16, 0}, 20}, {{16, 0}, 20}, {{0, 16}, 20}}, renderer);
    EXPECT_TRUE(testsupport::imagesMatch(draw({{{-16, 0}, 20}}, renderer), one, {.max = 0, .mean = 0}));
}

TEST_F(PointLightsGLTest, OverTheSlotsTheLightsNearestTheViewsMiddleAreKept) {
    Renderer renderer;
    const Image eight = draw(ring(), renderer);
    struct Case {
        const char* name;
        Lamp extra;
        bool kept;  // the extra lamp takes a slot from one of the ring
    };
    const Case cases[] = {
        {"weak, at the edge", {{30, 30}, 5}, false},
        {"as strong, farther out than all", {{31, -31}, 20}, false},
        {"strong, in the middle", {{0, 0}, 60}, true},
    };
    for (const Case& c : cases) {
        std::vector<Lamp> lamps = ring();
        lamps.insert(lamps.begin(), c.extra);  // first in the scene: order alone does not keep it
        const Image nine = draw(lamps, renderer);
        EXPECT_EQ(testsupport::imagesMatch(nine, eight, {.max = 0, .mean = 0}), !c.kept) << c.name;
    }
}

} // namespace
