// The close-up terrain built from the embedded model and grass maps, without drawing: placement,
// focus registration, readiness and the far maps arriving later.
#include "src/terrains/MeshTerrain.hpp"

#include "engine/render/picking/Raycaster.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "tests/support/FreshProcess.hpp"
#include "tests/support/Services.hpp"

#include <gtest/gtest.h>

namespace game {
namespace {

// A far map whose texture the test hands over when it likes.
struct LateTexture final : DeferredTexture {
    std::shared_ptr<render::Texture>* slot;
    bool* arrived;
    std::shared_ptr<render::Texture> current() override { return *slot; }
    bool ready() override { return *arrived; }
};

struct MeshTerrainTest : ::testing::Test {
    // Everything the loader was asked for so far comes in.
    void settle() {
        services.loader.waitForWorkers();
        services.loop.runDue();
    }
    testsupport::Services services{host::AssetTable::instance()};
    testsupport::FreshProcess fresh;
    assets::AssetLoader& loader = services.loader;
    SceneView view;
};

TEST_F(MeshTerrainTest, LiesAcrossTheOriginAndIsTheFocusTarget) {
    MeshTerrain terrain(view, loader, {.size = 1024});
    EXPECT_FALSE(terrain.ready());
    ASSERT_TRUE(services.waitUntilReady(terrain));
    ASSERT_TRUE(terrain.mesh());
    EXPECT_EQ(CameraFocus::target(), terrain.mesh());
    EXPECT_EQ(terrain.mesh()->parent(), terrain.group().get());
    EXPECT_TRUE(terrain.mesh()->receiveShadow);
    EXPECT_FALSE(terrain.mesh()->castShadow);
    EXPECT_TRUE(terrain.mesh()->geometry->hasBvh());
    // The stated material: far maps, normal scale 1, no occlusion, metalness 0, roughness 0.96.
    const auto* material = dynamic_cast<const render::StandardMaterial*>(terrain.mesh()->material.get());
    ASSERT_TRUE(material);
    EXPECT_EQ(material->color, glm::vec3(1));
    EXPECT_EQ(material->normalScale, glm::vec2(1));
    EXPECT_FALSE(material->aoMap);
    EXPECT_FALSE(material->aoInNormalAlpha);
    EXPECT_EQ(material->metalness, 0);
    EXPECT_EQ(material->roughness, 0.96f);
    EXPECT_FALSE(material->flatShading);

    view.scene().updateMatrixWorld();
    render::Box3 box;
    const auto& g = *terrain.mesh()->geometry;
    for (const auto& p : g.positions) box.expand(glm::vec3(terrain.mesh()->worldMatrix() * glm::vec4(p, 1)));
    EXPECT_NEAR(box.min.x, -512, 2);
    EXPECT_NEAR(box.max.x, 512, 2);
    EXPECT_NEAR(box.min.z, -512, 2);
    EXPECT_NEAR(box.max.z, 512, 2);
    EXPECT_NEAR(box.min.y, -27, 1.5);
    EXPECT_NEAR(box.max.y, 22, 1.5);

    // A ray straight down meets the surface once, within those heights.
    render::Raycaster down({10, 500, -20}, {0, -1, 0});
    const auto hits = down.intersect(*terrain.group());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_GT(hits[0].point.y, box.min.y);
    EXPECT_LT(hits[0].point.y, box.max.y);
}

TEST_F(MeshTerrainTest, FarMapsAreBlackUntilThePackageTexturesArrive) {
    std::shared_ptr<render::Texture> albedo = MeshTerrain::makeEmptyTexture();
    bool arrived = false;
    MeshTerrain terrain(view, loader, {.size = 1024, .packageTexture = [&](std::string_view asset) -> std::unique_ptr<DeferredTexture> {
        if (asset != MeshTerrain::kFarMap) return nullptr;  // the normal map: never found
        auto t = std::make_unique<LateTexture>();
        t->slot = &albedo;
        t->arrived = &arrived;
        return t;
    }});
    settle();
    EXPECT_FALSE(terrain.ready()) << "waits while a far map decodes";
    auto* material = static_cast<render::StandardMaterial*>(terrain.mesh()->material.get());
    EXPECT_EQ(material->map->desc().rgba, (std::vector<std::uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(material->normalMap->desc().rgba, (std::vector<std::uint8_t>{0, 0, 0, 255}));

    render::TextureDesc d;
    d.width = d.height = 1;
    d.rgba = {10, 200, 30, 255};
    albedo = std::make_shared<render::Texture>(d);
    arrived = true;
    view.runFrameUpdates(1.0 / 60);
    EXPECT_TRUE(terrain.ready());
    EXPECT_EQ(material->map, albedo);
    EXPECT_TRUE(albedo->desc().srgb);
    EXPECT_FALSE(albedo->desc().flipY);
}

} // namespace
} // namespace game
