// The world terrain, the region grass and the cypress, from the embedded assets, drawn off-screen.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/headless/ImageCompare.hpp"
#include "engine/render/picking/MeshBvh.hpp"
#include "engine/render/picking/Raycaster.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/models/ModelAssets.hpp"
#include "src/models/cypresstreeA/CypressTreeA.hpp"
#include "src/terrains/RegionTerrain.hpp"
#include "src/terrains/WorldTerrain.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/environment/Sun.hpp"
#include "state/Stores.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace game;

namespace {

// World-space bounds of a mesh's vertices.
render::Box3 worldBounds(render::Mesh& mesh) {
    mesh.updateWorldFromRoot();
    render::Box3 box;
    for (const auto& p : mesh.geometry->positions) box.expand(glm::vec3(mesh.worldMatrix() * glm::vec4(p, 1)));
    return box;
}

class TerrainGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context = std::make_unique<render::HeadlessContext>(320, 240);
        loop = std::make_unique<core::EventLoop>(clock);
        loader = std::make_unique<assets::AssetLoader>(host::AssetTable::instance(), *loop);
    }
    static void TearDownTestSuite() {
        loader.reset();
        loop.reset();
        context.reset();
    }
    void SetUp() override {
        state::resetStores();
        state::stores().settings.setSmaa(false);
        CameraFocus::setTarget(nullptr);
        CameraFocus::setPosition(glm::dvec3(0));
    }
    template <class Unit>
    static void load(const Unit& unit) {
        for (int i = 0; i < 100 && !unit.ready(); ++i) {
            loader->waitForWorkers();
            loop->runDue();
        }
        ASSERT_TRUE(unit.ready());
    }
    render::Image frame(SceneView& view) {
        context->bindScreen();
        view.frame(1.0 / 60, {320, 240, 1});
        return context->read();
    }
    static inline core::ManualClock clock{0};
    static inline std::unique_ptr<core::EventLoop> loop;
    static inline std::unique_ptr<assets::AssetLoader> loader;
    static inline std::unique_ptr<render::HeadlessContext> context;
};

} // namespace

TEST_F(TerrainGLTest, WorldTerrainFromTheWorldMapCamera) {
    SceneView view;
    RTSCamera camera(view, {.position = glm::vec3(128, 128, -128), .zoom = 10, .near = -2048});
    Sun sun(view);
    WorldTerrain terrain(view.scene(), *loader);
    load(terrain);
    ASSERT_TRUE(terrain.mesh());
    EXPECT_EQ(CameraFocus::target(), terrain.mesh()) << "the terrain registers itself for focus rays";
    EXPECT_TRUE(terrain.mesh()->geometry->hasBvh()) << "the tree is built with the unit";
    EXPECT_TRUE(terrain.mesh()->geometry->bvh().sharesGeometry()) << "the tree reads the cached geometry, no copy";
    EXPECT_EQ(terrain.mesh()->geometry->triangleCount(), 2093058u);

    const render::Box3 box = worldBounds(*terrain.mesh());
    EXPECT_NEAR(box.min.x, -511, 0.5);
    EXPECT_NEAR(box.max.x, 512, 0.5);
    EXPECT_NEAR(box.min.z, -512, 0.5);
    EXPECT_NEAR(box.max.z, 511, 0.5);
    EXPECT_NEAR(box.min.y, -28.3, 1.0);
    EXPECT_NEAR(box.max.y, 71.1, 1.0);

    const render::Image img = frame(view);
    // From far above the whole map fills the view: every sampled pixel is drawn, and the land shows
    // more than one colour (sea, fields, rock).
    std::set<int> colours;
    for (int y = 20; y < 240; y += 40)
        for (int x = 20; x < 320; x += 40) {
            EXPECT_EQ(img.at(x, y, 3), 255) << x << "," << y;
            colours.insert((img.at(x, y, 0) / 32) * 64 + (img.at(x, y, 1) / 32) * 8 + img.at(x, y, 2) / 32);
        }
    EXPECT_GE(colours.size(), 3u);

    // The focus ray meets the terrain, not the plane y = 0: the focus lies on the surface.
    const glm::dvec3 focus = CameraFocus::position();
    render::Raycaster down(glm::vec3(float(focus.x), 500, float(focus.z)), {0, -1, 0});
    const auto hits = down.intersect(*terrain.mesh());
    ASSERT_FALSE(hits.empty());
    EXPECT_NEAR(hits.front().point.y, focus.y, 0.05);
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

// The terrain reads its occlusion from the normal map's alpha: the same picture, to the last
// bit, as the normal and occlusion maps read apart.
TEST_F(TerrainGLTest, WorldTerrainPackedOcclusionDrawsTheSameAsSeparateMaps) {
    SceneView view;
    RTSCamera camera(view, {.position = glm::vec3(128, 128, -128), .zoom = 10, .near = -2048});
    Sun sun(view);
    WorldTerrain terrain(view.scene(), *loader);
    load(terrain);
    ASSERT_TRUE(terrain.mesh());
    auto& packed = static_cast<render::StandardMaterial&>(*terrain.mesh()->material);
    ASSERT_TRUE(packed.aoInNormalAlpha) << "the normal and occlusion maps are the same size";
    EXPECT_FALSE(packed.aoMap);
    const render::Image withPacked = frame(view);

    auto separate = std::make_shared<render::StandardMaterial>(packed);
    separate->aoInNormalAlpha = false;
    separate->normalMap = textureFor(*loader->texture(WorldTerrain::kNormal)->value(), {.flipY = false});
    separate->aoMap = textureFor(*loader->texture(WorldTerrain::kAo)->value(), {.flipY = false});
    terrain.mesh()->material = separate;
    const render::Image withSeparate = frame(view);
    const render::ImageDifference d = render::compareImages(withPacked, withSeparate);
    EXPECT_EQ(d.max, 0) << d.describe();

    // And the occlusion does show: without it the picture changes.
    auto without = std::make_shared<render::StandardMaterial>(*separate);
    without->aoMap = nullptr;
    terrain.mesh()->material = without;
    EXPECT_GT(render::compareImages(withPacked, frame(view)).mean, 1.0);
}

TEST_F(TerrainGLTest, RegionTerrainRepeatsItsTileOncePerUnit) {
    SceneView view;
    // Straight down on the centre, 16 pixels per unit.
    RTSCamera camera(view, {.position = glm::vec3(0, 50, 0), .rotation = glm::vec3(-1.5707964f, 0, 0), .zoom = 16});
    Sun sun(view);
    RegionTerrain terrain(view.scene(), *loader, 256);
    load(terrain);
    EXPECT_EQ(CameraFocus::target(), terrain.mesh());
    const render::Box3 box = worldBounds(*terrain.mesh());
    EXPECT_NEAR(box.min.x, -128.5, 1e-4);
    EXPECT_NEAR(box.max.x, 127.5, 1e-4);
    EXPECT_NEAR(box.min.z, -128.5, 1e-4);
    EXPECT_NEAR(box.max.z, 127.5, 1e-4);
    EXPECT_NEAR(box.max.y, 0, 1e-4);
    const auto& uvs = terrain.mesh()->geometry->uvs;
    float maxUv = 0;
    for (const auto& uv : uvs) maxUv = std::max({maxUv, uv.x, uv.y});
    EXPECT_FLOAT_EQ(maxUv, 256);

    const render::Image img = frame(view);
    // One tile per unit: the picture repeats every 16 pixels, both ways, and varies within a tile.
    long sameAcross = 0, within = 0;
    for (int y = 60; y < 180; y += 3)
        for (int x = 80; x < 220; x += 5)
            for (int c = 0; c < 3; ++c) {
                sameAcross += std::abs(img.at(x, y, c) - img.at(x + 16, y, c)) + std::abs(img.at(x, y, c) - img.at(x, y + 16, c));
                within += std::abs(img.at(x, y, c) - img.at(x + 8, y + 5, c));
            }
    EXPECT_LT(sameAcross * 4, within) << "one period is one unit";
}

TEST_F(TerrainGLTest, CypressTopAndBase) {
    render::Scene scene;
    auto group = std::make_shared<render::Node>();
    scene.add(group);
    CypressTreeA tree(*group, *loader);
    load(tree);
    ASSERT_TRUE(tree.mesh());
    const render::Box3 box = worldBounds(*tree.mesh());
    EXPECT_NEAR(box.max.y, 4.7, 0.05);
    EXPECT_NEAR(box.min.y, -0.17, 0.02);
    EXPECT_TRUE(tree.mesh()->castShadow);
    // A ray down the trunk's axis meets the crown well above the ground, with its points in order.
    render::Raycaster down(glm::vec3(0, 10, 0), {0, -1, 0});
    const auto hits = down.intersect(*group);
    ASSERT_GE(hits.size(), 2u);
    EXPECT_GT(hits.front().point.y, 3.0f);
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i].point.y, hits[i - 1].point.y + 1e-5f) << "nearest first";
}
