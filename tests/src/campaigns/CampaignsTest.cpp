// The development scenes and the close-up test without drawing: what they put where, what their
// clicks do, and what each start adds.
#include "src/campaigns/closeup/CloseUpCampaign.hpp"
#include "src/campaigns/dev/DemoCampaign.hpp"
#include "src/campaigns/dev/TerrainEditor.hpp"

#include "engine/core/Log.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/entities/Factories.hpp"
#include "src/entities/Worlds.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "tests/support/FreshProcess.hpp"
#include "tests/support/Services.hpp"

#include <numbers>

#include <gtest/gtest.h>

namespace game {
namespace {

// Checks what the close-up test and the two development scenes put into the worlds and the scene
// tree, with clicks passed in as plain numbers. The fixture supplies the services whose loader the
// scenes read their assets through; a test first waits through those services for an asset to
// arrive, and only then measures geometry or clicks on it. The worlds are shared by the whole
// process and the counts are exact, so each test relies on worlds that begin empty.
struct CampaignsTest : ::testing::Test {
    testsupport::Services services{host::AssetTable::instance()};
    testsupport::FreshProcess fresh;
};

TEST(NdcInRect, FromTheSurfacesOwnRectangle) {
    struct Case { glm::vec2 pointer; ui::Rect rect; glm::vec2 ndc; };
    const Case cases[] = {
        {{0, 0}, {0, 0, 200, 100}, {-1, 1}},
        {{100, 50}, {0, 0, 200, 100}, {0, 0}},
        {{300, 150}, {100, 50, 400, 200}, {0, 0}},    // a surface away from the window's corner
        {{100, 50}, {100, 50, 400, 200}, {-1, 1}},
        {{500, 250}, {100, 50, 400, 200}, {1, -1}},
        {{200, 100}, {100, 50, 400, 200}, {-0.5f, 0.5f}},
    };
    // The pointer is taken relative to the rectangle's corner and divided by its size, with y
    // turned over because NDC runs upward. For the last row, (200 - 100) / 400 and (100 - 50) /
    // 200 are both 0.25, which gives x = 2 * 0.25 - 1 = -0.5 and y = 1 - 2 * 0.25 = 0.5.
    for (const auto& c : cases) {
        const glm::vec2 ndc = ndcInRect(c.pointer, c.rect);
        EXPECT_FLOAT_EQ(ndc.x, c.ndc.x);
        EXPECT_FLOAT_EQ(ndc.y, c.ndc.y);
    }
}

TEST_F(CampaignsTest, EachCloseUpStartAddsTheThreeStartEntitiesAgain) {
    // Emptied first, so that the region found afterwards can only have come from the start.
    state::stores().region.setRegionId("");
    CloseUpCampaign::start();
    CloseUpCampaign::start();
    EXPECT_EQ(state::stores().region.state().regionId, "close_up");
    // One start adds a resource and two dwellings; the second start keeps those and adds three
    // more.
    ASSERT_EQ(SiteWorld().size(), 6u);
    EXPECT_EQ(NPCWorld().size(), 0u);
    int resourcesAtOrigin = 0, turnedLeft = 0, turnedRight = 0;
    for (const auto& e : SiteWorld().entities()) {
        if (auto r = std::dynamic_pointer_cast<ResourceEntity>(e)) {
            EXPECT_EQ(r->region, "close_up");
            resourcesAtOrigin += r->_position == Vec3{0, 0, 0};
        } else if (auto d = std::dynamic_pointer_cast<DwellingEntity>(e)) {
            EXPECT_EQ(d->region, "close_up");
            // The yaw is compared within a tolerance and the position exactly. A dwelling in
            // neither pose is counted nowhere, so the three totals of 2 below account for all six
            // entities.
            if (d->_position == Vec3{20, 0, 10} && std::abs(d->_rotation.y + std::numbers::pi / 2) < 1e-12) ++turnedLeft;
            if (d->_position == Vec3{-10, 0, -5} && std::abs(d->_rotation.y - std::numbers::pi / 2) < 1e-12) ++turnedRight;
        }
    }
    EXPECT_EQ(resourcesAtOrigin, 2);
    EXPECT_EQ(turnedLeft, 2);
    EXPECT_EQ(turnedRight, 2);
}

TEST_F(CampaignsTest, DemoTilesLieSideBySideAndTheDoubledStackReachesEightUnits) {
    SceneView view;
    DemoCampaign demo(view, services.loader);
    EXPECT_FALSE(demo.ready()) << "the cypress is loading";
    ASSERT_TRUE(services.waitUntilReady(demo));
    // No frame has run here, so the world matrices are brought up to date by hand; the boxes below
    // are built from them.
    view.scene().updateMatrixWorld();
    auto worldBox = [](render::Node& root) {
        render::Box3 box;
        root.traverse([&](render::Node& n) {
            auto* mesh = dynamic_cast<render::Mesh*>(&n);
            // Line meshes are left out, so that outlines cannot widen the measured box.
            if (!mesh || dynamic_cast<render::LineMaterial*>(mesh->material.get())) return;
            // Each vertex is transformed by itself, which keeps the box tight around a turned
            // mesh.
            for (const auto& p : mesh->geometry->positions) box.expand(glm::vec3(mesh->worldMatrix() * glm::vec4(p, 1)));
        });
        return box;
    };
    const render::Box3 left = worldBox(*demo.left()), right = worldBox(*demo.right());
    // Both stacks are 10 units wide with a gap of 1 between them: -5 to 5, then 6 to 16.
    EXPECT_NEAR(left.min.x, -5, 1e-4);
    EXPECT_NEAR(left.max.x, 5, 1e-4);
    EXPECT_NEAR(right.min.x, 6, 1e-4);
    EXPECT_NEAR(right.max.x, 16, 1e-4);
    EXPECT_NEAR(right.max.y, 4.7, 0.05) << "the cypress on the second tile";
    EXPECT_NEAR(left.max.y, 8, 1e-4) << "the doubled stack's ball of radius 1 at height 7";
}

TEST_F(CampaignsTest, TerrainEditorClicksLogTheirHitsAndPlantResourcesInRegionDev) {
    SceneView view;
    view.resize({1280, 720, 1});
    TerrainEditor editor(view, services.loader);
    EXPECT_FALSE(editor.ready());
    // The model and the albedo, then the ray-cast tree on a worker.
    ASSERT_TRUE(services.waitUntil([&] { return editor.terrain() && editor.terrain()->geometry->hasBvh(); }))
        << "the tree comes made from the worker";
    EXPECT_FALSE(editor.ready()) << "not before the view has sent its albedo to the GPU";
    view.runFrameUpdates(1.0 / 60);
    EXPECT_EQ(CameraFocus::target(), nullptr) << "the editor's terrain is not the focus target";

    const ui::Rect surface{0, 0, 1280, 720};
    core::LogCapture log;
    // The centre of the 1280 x 720 surface, which is (0, 0) in NDC.
    const auto hit = editor.click({640, 360}, surface);
    ASSERT_TRUE(hit);
    EXPECT_EQ(log.count("1 intersects 0 0 world_01"), 1u);
    ASSERT_EQ(SiteWorld().size(), 1u);
    auto tree = std::dynamic_pointer_cast<ResourceEntity>(SiteWorld().entities().at(0));
    EXPECT_EQ(tree->region, "dev");
    EXPECT_NEAR(tree->_position.x, hit->x, 1e-5);
    EXPECT_NEAR(tree->_position.y, hit->y, 1e-5);
    EXPECT_DOUBLE_EQ(tree->_scale, 1.0);
    ASSERT_TRUE(editor.resources());
    // Rebuilt by hand, so the check does not depend on when the list would notice the new entity
    // by itself.
    editor.resources()->rebuild();
    EXPECT_EQ(editor.resources()->list().size(), 1u) << "with regionId empty the planted tree shows";

    // Far beyond the surface's edge the ray passes beside the terrain: only the line is written.
    EXPECT_FALSE(editor.click({-400000, 360}, surface));
    // The pointer's NDC x was 2 * -400000 / 1280 - 1 = -626. The capture still holds the first
    // click's line, but that one does not contain this text.
    EXPECT_EQ(log.count("0 intersects"), 1u);
    EXPECT_EQ(SiteWorld().size(), 1u);
}

} // namespace
} // namespace game
