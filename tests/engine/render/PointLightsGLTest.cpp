// Point lights: any number of them shares one shader program; over the fixed number of slots the
// lights that light the middle of the view most are kept; each chunk of a big mesh is drawn with
// only the lights that reach it.
#include "engine/render/Renderer.hpp"
#include "engine/render/gl/PointLightChoice.hpp"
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

// A big plane in chunks under a sky light and two lamps of limited reach: one with a cut-off
// distance, one without (its reach is where its light falls under the cut-off irradiance). Drawn
// with a light list per chunk, it looks as drawn with every lamp on every chunk, while most chunks
// are drawn without point lights. A lamp that never falls off reaches every chunk.
TEST_F(PointLightsGLTest, EachChunkIsLitOnlyByTheLightsThatReachIt) {
    struct Case {
        const char* name;
        float decay;  // of the second lamp
        bool someUnlit;
    };
    const Case cases[] = {{"lamps of limited reach", 2, true}, {"a lamp that never falls off", 0, false}};
    for (const Case& c : cases) {
        Scene scene;
        auto mat = std::make_shared<StandardMaterial>();
        mat->color = glm::vec3(0.5f);
        mat->roughness = 0.5f;
        scene.add(std::make_shared<Mesh>(makePlane(64, 64, 64, 64), mat));
        auto sky = std::make_shared<HemisphereLight>();
        sky->position = {0, 0, 1};
        sky->intensity = 0.6f;
        scene.add(sky);
        auto cutOff = std::make_shared<PointLight>();
        cutOff->position = {-18, -16, 3};
        cutOff->intensity = 30;
        cutOff->distance = 12;
        scene.add(cutOff);
        auto fading = std::make_shared<PointLight>();
        fading->position = {18, 12, 1};
        fading->intensity = c.decay > 0 ? 0.25f : 0.002f;
        fading->decay = c.decay;
        scene.add(fading);
        if (c.decay > 0) {
            EXPECT_NEAR(gl::pointLightReach(*fading), 8, 0.01) << "sqrt(0.25 / (1 / 256))";
        }
        OrthographicCamera cam({-32, 32, 32, -32, 0.1f, 100, 1});
        cam.position = {0, 0, 10};

        auto shot = [&](bool lists, RenderStats& stats) {
            RendererDesc desc;
            desc.chunkTriangles = 1024;
            desc.trianglesPerChunk = 128;
            desc.pointLightLists = lists;
            Renderer renderer(desc);
            context->bindScreen();
            renderer.render(scene, cam, context->width(), context->height());
            stats = renderer.stats();
            return context->read();
        };
        RenderStats listed, everywhere;
        const Image byChunk = shot(true, listed), whole = shot(false, everywhere);
        EXPECT_TRUE(testsupport::imagesMatch(byChunk, whole, {.max = 1, .mean = 0.05})) << c.name;
        EXPECT_GT(listed.chunksDrawn, 16u) << c.name;
        EXPECT_EQ(everywhere.pointLitParts, everywhere.chunksDrawn) << c.name;
        EXPECT_GT(listed.pointLitParts, 0u) << c.name;
        if (c.someUnlit) {
            EXPECT_LT(listed.pointLitParts * 2, listed.chunksDrawn) << c.name << ": most chunks lie out of reach";
        } else {
            EXPECT_EQ(listed.pointLitParts, listed.chunksDrawn) << c.name;
        }
        // The lamps show: under each the plane is brighter than far from both (rows run down the
        // screen: world y = 32 - row).
        EXPECT_GT(byChunk.at(32 - 18, 32 + 16, 0), byChunk.at(32, 32, 0) + 30) << c.name;
        if (c.decay > 0) {
            EXPECT_GT(byChunk.at(32 + 18, 32 - 12, 0), byChunk.at(32, 32, 0) + 10) << c.name;
        }
    }
}

} // namespace
