// The world terrain, the region grass and the cypress, from the embedded assets, drawn off-screen.
#include "engine/assets/AssetLoader.hpp"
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
#include "tests/support/FreshProcess.hpp"
#include "tests/support/Services.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>

using namespace game;

namespace {

// World-space bounds of a mesh's vertices.
render::Box3 worldBounds(render::Mesh& mesh) {
    // Updating from the root brings in the parents' transforms, so the bounds are right even
    // before a frame has been drawn.
    mesh.updateWorldFromRoot();
    render::Box3 box;
    // Every vertex is transformed, not just the corners of a local box, so the result stays tight
    // for a rotated mesh.
    for (const auto& p : mesh.geometry->positions) box.expand(glm::vec3(mesh.worldMatrix() * glm::vec4(p, 1)));
    return box;
}

class TerrainGLTest : public ::testing::Test {
protected:
    // One loader for the suite: the world's big maps decode once.
    static void SetUpTestSuite() {
        // The context is made before the services and released after them, so whatever the loader
        // holds goes while the context still exists.
        context = std::make_unique<render::HeadlessContext>(320, 240);
        services = std::make_unique<testsupport::Services>(host::AssetTable::instance());
    }
    static void TearDownTestSuite() {
        services.reset();
        context.reset();
    }
    // The fixture's members are constructed before SetUp() runs, so this setting is applied on top
    // of the fresh state. It keeps edge smoothing out of the pixels the tests read back.
    void SetUp() override { state::stores().settings.setSmaa(false); }
    template <class Unit>
    static void load(const Unit& unit) {
        // A failed ASSERT leaves only this helper, not the calling test, which is why the tests
        // assert the mesh pointer themselves before using it.
        ASSERT_TRUE(services->waitUntilReady(unit));
    }
    render::Image frame(SceneView& view) {
        // Binding comes before drawing and reading after it; the size passed to the view matches
        // the 320 x 240 context.
        context->bindScreen();
        view.frame(1.0 / 60, {320, 240, 1});
        return context->read();
    }
    testsupport::FreshProcess fresh;
    static inline std::unique_ptr<testsupport::Services> services;
    static inline std::unique_ptr<render::HeadlessContext> context;
};

} // namespace

TEST_F(TerrainGLTest, WorldTerrainFromTheWorldMapCamera) {
    SceneView view;
    // The negative near plane keeps land behind the camera's position in the picture, as the map
    // reaches far past it on every side.
    RTSCamera camera(view, {.position = glm::vec3(128, 128, -128), .zoom = 10, .near = -2048});
    Sun sun(view);
    WorldTerrain terrain(view.scene(), services->loader);
    load(terrain);
    ASSERT_TRUE(terrain.mesh());
    EXPECT_EQ(CameraFocus::target(), terrain.mesh()) << "the terrain registers itself for focus rays";
    EXPECT_TRUE(terrain.mesh()->geometry->hasBvh()) << "the tree is built with the unit";
    EXPECT_TRUE(terrain.mesh()->geometry->bvh().sharesGeometry()) << "the tree reads the cached geometry, no copy";
    // This equals 2 x 1023 x 1023, as for a grid of 1023 cells a side with two triangles each. The
    // bounds below are 1023 units wide as well.
    EXPECT_EQ(terrain.mesh()->geometry->triangleCount(), 2093058u);

    const render::Box3 box = worldBounds(*terrain.mesh());
    // The two axes are off centre in opposite directions, -511 to 512 in x and -512 to 511 in z,
    // so a swapped or mirrored axis fails here.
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
            // Each channel is cut to eight levels and the three are packed into one number, so
            // slight shading differences mostly count as one colour. For example (100, 150, 40)
            // gives 3, 4, 1 and the key 192 + 32 + 1 = 225.
            colours.insert((img.at(x, y, 0) / 32) * 64 + (img.at(x, y, 1) / 32) * 8 + img.at(x, y, 2) / 32);
        }
    EXPECT_GE(colours.size(), 3u);

    // The focus ray meets the terrain, not the plane y = 0: the focus lies on the surface.
    const glm::dvec3 focus = CameraFocus::position();
    // Starts at 500, far above the highest point of about 71, and drops through the focus's x and
    // z, so the first hit is the surface height the focus should have.
    render::Raycaster down(glm::vec3(float(focus.x), 500, float(focus.z)), {0, -1, 0});
    const auto hits = down.intersect(*terrain.mesh());
    ASSERT_FALSE(hits.empty());
    EXPECT_NEAR(hits.front().point.y, focus.y, 0.05);
    // Taking hits.front() as the nearest point relies on this order.
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

// The terrain reads its occlusion from the normal map's alpha: the same picture, to the last
// bit, as a material made apart from the unit with the stated maps and values (normal scale 0.25,
// occlusion intensity 2, metalness 0, roughness 0.96, flat shading) and the two maps read apart.
TEST_F(TerrainGLTest, WorldTerrainDrawsAsItsStatedMaterial) {
    SceneView view;
    RTSCamera camera(view, {.position = glm::vec3(128, 128, -128), .zoom = 10, .near = -2048});
    Sun sun(view);
    WorldTerrain terrain(view.scene(), services->loader);
    load(terrain);
    ASSERT_TRUE(terrain.mesh());
    // Use this reference only before the material is swapped below, since the mesh may be its last
    // owner.
    auto& packed = static_cast<render::StandardMaterial&>(*terrain.mesh()->material);
    ASSERT_TRUE(packed.aoInNormalAlpha) << "the normal and occlusion maps are the same size";
    EXPECT_FALSE(packed.aoMap);
    const render::Image withPacked = frame(view);

    auto stated = std::make_shared<render::StandardMaterial>();
    // The value is dereferenced at once, so these lines count on load() having brought the maps
    // in. Only the colour map is marked sRGB; the other two hold data.
    stated->map = textureFor(*services->loader.texture(WorldTerrain::kAlbedo)->value(),
                             {.srgb = true, .flipY = false, .magFilter = render::Filter::Nearest});
    stated->normalMap = textureFor(*services->loader.texture(WorldTerrain::kNormal)->value(), {.flipY = false});
    stated->aoMap = textureFor(*services->loader.texture(WorldTerrain::kAo)->value(), {.flipY = false});
    stated->normalScale = {0.25f, 0.25f};
    stated->aoMapIntensity = 2;
    stated->metalness = 0;
    stated->roughness = 0.96f;
    stated->flatShading = true;
    // Only the material changes between the two frames. Mesh, camera and sun stay as they were, so
    // a differing pixel can come from nothing else set here.
    terrain.mesh()->material = stated;
    const render::Image withStated = frame(view);
    const render::ImageDifference d = render::compareImages(withPacked, withStated);
    EXPECT_EQ(d.max, 0) << d.describe();

    // And the occlusion does show: without it the picture changes.
    auto without = std::make_shared<render::StandardMaterial>(*stated);
    // A copy of the stated material with just the occlusion map removed. Without this step the
    // exact match above would also pass if occlusion had no effect in either picture.
    without->aoMap = nullptr;
    terrain.mesh()->material = without;
    EXPECT_GT(render::compareImages(withPacked, frame(view)).mean, 1.0);
}

// Each unit's material and shadows as stated for it: maps and their sampling, values, shading.
TEST_F(TerrainGLTest, TerrainAndCypressMaterialsHoldTheirStatedValues) {
    // The table fills these fields by position, so their order here must match the order of the
    // values in each row.
    struct Expected {
        bool colourSrgb;
        render::Filter colourMagnification;
        std::optional<render::Wrap> wrap;  // of every map, where stated
        std::optional<bool> flipped;       // likewise
        float normalScale;
        // Unlike the two optionals above, which skip their check when empty, an empty value here
        // is a demand: the material must have no occlusion from either source.
        std::optional<float> occlusion;  // intensity; none for the grass
        float metalness, roughness;
        bool flat, fog, casts, receives;
    };
    struct Case {
        const char* unit;
        std::function<std::shared_ptr<render::Mesh>(render::Node&)> build;
        Expected expected;
    };
    // The builders hand back only the mesh, so the units are stored here to stay alive while it is
    // checked.
    std::vector<std::unique_ptr<WorldTerrain>> worlds;
    std::vector<std::unique_ptr<CypressTreeA>> trees;
    std::vector<std::unique_ptr<RegionTerrain>> regions;
    const Case cases[] = {
        {"WorldTerrain",
         [&](render::Node& parent) {
             auto& t = *worlds.emplace_back(std::make_unique<WorldTerrain>(parent, services->loader));
             // EXPECT, because a fatal gtest assertion cannot be used in a function that returns a
             // value; the loop asserts the mesh afterwards.
             EXPECT_TRUE(services->waitUntilReady(t));
             return t.mesh();
         },
         {true, render::Filter::Nearest, std::nullopt, false, 0.25f, 2.0f, 0, 0.96f, true, true, false, true}},
        {"CypressTreeA",
         [&](render::Node& parent) {
             auto& t = *trees.emplace_back(std::make_unique<CypressTreeA>(parent, services->loader));
             EXPECT_TRUE(services->waitUntilReady(t));
             return t.mesh();
         },
         {true, render::Filter::Nearest, std::nullopt, false, 1, 1.0f, 0, 1, false, true, true, true}},
        {"RegionTerrain",
         [&](render::Node& parent) {
             auto& t = *regions.emplace_back(std::make_unique<RegionTerrain>(parent, services->loader, 256));
             EXPECT_TRUE(services->waitUntilReady(t));
             return t.mesh();
         },
         {false, render::Filter::Linear, render::Wrap::Repeat, std::nullopt, 1, std::nullopt, 0, 0.8f, false, false, false, true}},
    };
    render::Scene scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const auto mesh = c.build(scene);
        // A failed ASSERT ends the whole test, so the remaining units go unchecked, while a failed
        // EXPECT lets the loop carry on.
        ASSERT_TRUE(mesh);
        const auto* m = dynamic_cast<const render::StandardMaterial*>(mesh->material.get());
        ASSERT_TRUE(m);
        const Expected& e = c.expected;
        EXPECT_EQ(m->color, glm::vec3(1)) << "base colour white";
        ASSERT_TRUE(m->map && m->normalMap);
        const auto& colour = m->map->desc();
        EXPECT_EQ(colour.srgb, e.colourSrgb);
        EXPECT_EQ(colour.magFilter, e.colourMagnification);
        EXPECT_EQ(colour.minFilter, render::Filter::LinearMipmapLinear);
        // The occlusion entry is null when a unit has none or packs it into the normal map's
        // alpha, hence the skip.
        for (const auto* map : {m->map.get(), m->normalMap.get(), m->aoMap.get()}) {
            if (!map) continue;
            if (e.wrap) {
                EXPECT_EQ(map->desc().wrapS, *e.wrap);
                EXPECT_EQ(map->desc().wrapT, *e.wrap);
            }
            if (e.flipped) {
                EXPECT_EQ(map->desc().flipY, *e.flipped);
            }
            // The colour map's filters were compared with the row above; the data maps are held to
            // linear filtering for every unit.
            if (map != m->map.get()) {
                EXPECT_EQ(map->desc().magFilter, render::Filter::Linear);
                EXPECT_EQ(map->desc().minFilter, render::Filter::LinearMipmapLinear);
            }
        }
        EXPECT_FALSE(m->normalMap->desc().srgb) << "normals are data";
        EXPECT_EQ(m->normalScale, glm::vec2(e.normalScale));
        // Occlusion counts whether it comes from a map of its own or from the normal map's alpha,
        // so the table need not say which.
        EXPECT_EQ(bool(m->aoMap) || m->aoInNormalAlpha, e.occlusion.has_value());
        if (e.occlusion) {
            EXPECT_EQ(m->aoMapIntensity, *e.occlusion);
        }
        EXPECT_EQ(m->metalness, e.metalness);
        EXPECT_EQ(m->roughness, e.roughness);
        EXPECT_EQ(m->flatShading, e.flat);
        EXPECT_EQ(m->fog, e.fog);
        EXPECT_EQ(mesh->castShadow, e.casts);
        EXPECT_EQ(mesh->receiveShadow, e.receives);
    }
}

TEST_F(TerrainGLTest, RegionTerrainRepeatsItsTileOncePerUnit) {
    SceneView view;
    // Straight down on the centre, 16 pixels per unit.
    RTSCamera camera(view, {.position = glm::vec3(0, 50, 0), .rotation = glm::vec3(-1.5707964f, 0, 0), .zoom = 16});
    Sun sun(view);
    RegionTerrain terrain(view.scene(), services->loader, 256);
    load(terrain);
    EXPECT_EQ(CameraFocus::target(), terrain.mesh());
    const render::Box3 box = worldBounds(*terrain.mesh());
    // The plane is 256 wide but shifted by half a unit, which puts the edges of its unit squares
    // at half coordinates and their centres on whole ones.
    EXPECT_NEAR(box.min.x, -128.5, 1e-4);
    EXPECT_NEAR(box.max.x, 127.5, 1e-4);
    EXPECT_NEAR(box.min.z, -128.5, 1e-4);
    EXPECT_NEAR(box.max.z, 127.5, 1e-4);
    EXPECT_NEAR(box.max.y, 0, 1e-4);
    const auto& uvs = terrain.mesh()->geometry->uvs;
    float maxUv = 0;
    for (const auto& uv : uvs) maxUv = std::max({maxUv, uv.x, uv.y});
    // The texture coordinates reach 256 across 256 units, which with repeat wrapping comes to one
    // tile per unit.
    EXPECT_FLOAT_EQ(maxUv, 256);

    const render::Image img = frame(view);
    // One tile per unit: the picture repeats every 16 pixels, both ways, and varies within a tile.
    long sameAcross = 0, within = 0;
    // The last samples are x = 215 and y = 177, so a shift of 16 reaches 231 and 193 and stays
    // inside the 320 x 240 image.
    for (int y = 60; y < 180; y += 3)
        for (int x = 80; x < 220; x += 5)
            for (int c = 0; c < 3; ++c) {
                sameAcross += std::abs(img.at(x, y, c) - img.at(x + 16, y, c)) + std::abs(img.at(x, y, c) - img.at(x, y + 16, c));
                // A shift of half a tile across and 5 pixels down lands on another part of the
                // same pattern, which measures how much the picture varies within a tile.
                within += std::abs(img.at(x, y, c) - img.at(x + 8, y + 5, c));
            }
    // The first sum adds two differences per sample and the second only one, so a full-period
    // shift must differ on average by less than an eighth of the shift within a tile. A flat
    // picture fails too, as 0 < 0 is false.
    EXPECT_LT(sameAcross * 4, within) << "one period is one unit";
}

TEST_F(TerrainGLTest, CypressTopAndBase) {
    render::Scene scene;
    // The tree hangs from a plain node of its own, so the ray below can be cast at the group and
    // has to find the mesh through its children.
    auto group = std::make_shared<render::Node>();
    scene.add(group);
    CypressTreeA tree(*group, services->loader);
    load(tree);
    ASSERT_TRUE(tree.mesh());
    const render::Box3 box = worldBounds(*tree.mesh());
    EXPECT_NEAR(box.max.y, 4.7, 0.05);
    // The base reaches slightly below y = 0, so a tree placed at ground height has its foot in the
    // ground.
    EXPECT_NEAR(box.min.y, -0.17, 0.02);
    EXPECT_TRUE(tree.mesh()->castShadow);
    // A ray down the trunk's axis meets the crown well above the ground, with its points in order.
    render::Raycaster down(glm::vec3(0, 10, 0), {0, -1, 0});
    const auto hits = down.intersect(*group);
    // At least two hits are needed, or the order check below would compare nothing.
    ASSERT_GE(hits.size(), 2u);
    EXPECT_GT(hits.front().point.y, 3.0f);
    // The ray points straight down, so nearest first means heights that never rise; the small
    // allowance covers float rounding between hits at about the same height.
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i].point.y, hits[i - 1].point.y + 1e-5f) << "nearest first";
}
