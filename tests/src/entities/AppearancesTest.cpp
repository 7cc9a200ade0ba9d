// The entities on screen without drawing: the lists' sources by region, the world-map forms, the
// visibility test's boundary and the original campaign's start and end.
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Random.hpp"
#include "src/campaigns/original/OriginalCampaign.hpp"
#include "src/clock/GameClock.hpp"
#include "src/entities/Factories.hpp"
#include "src/entities/SiteLists.hpp"
#include "src/entities/Worlds.hpp"
#include "src/entities/npc/NPCList.hpp"
#include "src/entities/npc/appearance/NPCAppearance.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

using namespace game;

namespace {

struct AppearancesTest : ::testing::Test {
    core::ManualClock clock{0};
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    SceneView view;
    EntityView entities{view, nullptr};

    void SetUp() override { view.resize({320, 240, 1}); }
};

} // namespace

TEST(FrustumVisibilityTest, OriginTestedAgainstTheWidenedView) {
    // 200 x 100 units seen straight down -z from the origin: the widened view reaches 1.5625 times
    // as far, 156.25 units right and 78.125 up.
    render::OrthographicCamera camera({-100, 100, 50, -50, -10, 10, 1});
    camera.updateProjectionMatrix();
    camera.updateMatrixWorld();
    const glm::mat4 m = FrustumVisibility::widenedViewProjection(camera);
    struct Case { glm::vec3 p; bool in; };
    const Case cases[] = {{{0, 0, 0}, true},       {{156.2f, 0, 0}, true},  {{156.3f, 0, 0}, false},
                          {{-156.2f, 0, 0}, true}, {{0, 78.1f, 0}, true},   {{0, 78.2f, 0}, false},
                          {{0, 0, -10}, true},     {{0, 0, -10.1f}, false}, {{0, -78.2f, 0}, false}};
    for (const auto& c : cases) EXPECT_EQ(FrustumVisibility::inView(m, c.p), c.in) << c.p.x << "," << c.p.y << "," << c.p.z;
    FrustumVisibility v;
    EXPECT_FALSE(v.visible()) << "hidden until tested";
    EXPECT_TRUE(v.update(m, {0, 0, 0}));
    EXPECT_FALSE(v.update(m, {1, 0, 0})) << "unchanged: nothing to rebuild";
}

TEST_F(AppearancesTest, ListSourcesFollowTheRegion) {
    OriginalCampaign::seed();
    createWorkshop({.position = {8, 0, 8}});  // of no region: shown on the world map only
    createResource({._position = {3, 0, 3}});  // of no region
    DwellingList dwellings(entities, &dwellingSource);
    WorkshopList workshops(entities, &workshopSource);
    ResourceList resources(entities, &resourceSource);
    struct Case { const char* region; std::size_t dwellings, workshops, resources; };
    const Case cases[] = {{"", 3, 1, 2}, {"dev", 2, 3, 1}, {"dev2", 1, 0, 0}, {"elsewhere", 0, 0, 0}};
    for (const auto& c : cases) {
        state::stores().region.setRegionId(c.region);
        EXPECT_EQ(dwellings.list().size(), c.dwellings) << "region \"" << c.region << "\"";
        EXPECT_EQ(workshops.list().size(), c.workshops) << "region \"" << c.region << "\"";
        EXPECT_EQ(resources.list().size(), c.resources) << "region \"" << c.region << "\"";
    }
}

TEST_F(AppearancesTest, WorldMapFormsAndPositions) {
    auto dwelling = createDwelling({.region = "dev", ._position = {-10, 0, -5}, ._scale = 0.75});
    auto workshop = createWorkshop({.position = {8, 0, 8}});
    auto resource = createResource({.region = "dev", ._position = {1, 0, 0}, ._scale = 0.75});
    DwellingList dwellings(entities, &dwellingSource);
    WorkshopList workshops(entities, &workshopSource);
    ResourceList resources(entities, &resourceSource);
    ASSERT_EQ(dwellings.list().size(), 1u);
    ASSERT_EQ(workshops.list().size(), 1u);

    Dwelling& d = *dwellings.list().items()[0].child;
    EXPECT_EQ(d.root().position, glm::vec3(-10, 0, -5));
    EXPECT_EQ(d.root().scale, glm::vec3(1)) << "a dwelling's _scale is not drawn";
    EXPECT_EQ(d.appearance().node().scale, glm::vec3(0.5f)) << "half size on the world map";
    ASSERT_NE(d.appearance().light(), nullptr);
    EXPECT_EQ(d.appearance().light()->intensity, 6);
    EXPECT_EQ(d.appearance().light()->position, glm::vec3(1.5f, 3, 1));
    EXPECT_EQ(d.appearance().node().children().size(), 2u) << "the walls alone, and the light";

    WorkshopAppearance& w = workshops.list().items()[0].child->appearance();
    EXPECT_EQ(w.root().position, glm::vec3(4, 0, 4));
    EXPECT_EQ(w.root().scale, glm::vec3(0.5f));
    EXPECT_EQ(w.labelText(), "") << "no label on the world map";
    EXPECT_EQ(w.label(), nullptr);

    Resource& r = *resources.list().items()[0].child;
    EXPECT_EQ(r.root().scale, glm::vec3(0.75f)) << "a resource's _scale is drawn";

    // In the region the dwelling has its parapets and door and no light; the workshop its label.
    state::stores().region.setRegionId("");
    workshop->region = "dev";
    WorkshopWorld().reindex(workshop);
    state::stores().region.setRegionId("dev");
    loop.runDue();
    ASSERT_EQ(dwellings.list().size(), 1u);
    Dwelling& near = *dwellings.list().items()[0].child;
    EXPECT_EQ(near.appearance().light(), nullptr);
    EXPECT_EQ(near.appearance().node().children().size(), 6u);
    ASSERT_EQ(workshops.list().size(), 1u);
    WorkshopAppearance& wr = workshops.list().items()[0].child->appearance();
    EXPECT_EQ(wr.root().position, glm::vec3(8, 0, 8));
    EXPECT_EQ(wr.labelText(), "");  // the factory's effects are all zero
    // The label: flat text above the roof in the workshop's frame, half the label font's size,
    // white, seen from both sides, blended, hidden by what stands before it, not turned.
    ASSERT_NE(wr.label(), nullptr);
    const render::Text& label = *wr.label();
    EXPECT_EQ(label.parent()->position, glm::vec3(0, 4, 0));
    EXPECT_EQ(label.parent()->parent(), &wr.root());
    EXPECT_EQ(label.scale, glm::vec3(0.5f));
    EXPECT_EQ(label.fontSize(), 1.0f);
    EXPECT_EQ(label.rotation, glm::vec3(0));
    const auto& m = label.textMaterial();
    EXPECT_EQ(m.color, glm::vec3(1));
    EXPECT_TRUE(m.depthTest);
    EXPECT_TRUE(m.transparent);
    EXPECT_EQ(m.side, render::Side::Double);
    (void)dwelling;
    (void)resource;
}

// A new entity's node starts hidden (so a frame drawn before its first visibility test shows
// nothing of it) and the first redraw's test shows it when its origin is in the widened view.
TEST_F(AppearancesTest, EntitiesStartHiddenAndTheFirstRedrawShowsThoseInView) {
    createDwelling({.region = "dev", ._position = {0, 0, 0}});
    createDwelling({.region = "dev", ._position = {5000, 0, 0}});
    state::stores().region.setRegionId("dev");
    auto camera = std::make_shared<render::OrthographicCamera>(render::OrthographicCameraDesc{-160, 120, 120, -120, -100, 100, 1});
    camera->position = {0, 10, 0};
    camera->lookAt({0, 0, 0});
    camera->updateProjectionMatrix();
    auto keep = view.setDefaultCamera(camera);
    DwellingList dwellings(entities, &dwellingSource);
    ASSERT_EQ(dwellings.list().size(), 2u);
    // Picked by place: this test is about visibility, not about the list's order.
    auto at = [&](float x) -> render::Node& {
        for (auto& item : dwellings.list().items())
            if (item.child->root().position.x == x) return item.child->root();
        ADD_FAILURE() << "no dwelling at x = " << x;
        return dwellings.list().items()[0].child->root();
    };
    EXPECT_FALSE(at(0).visible);
    EXPECT_FALSE(at(5000).visible);
    view.runFrameUpdates(1.0 / 60);
    EXPECT_TRUE(at(0).visible);
    EXPECT_FALSE(at(5000).visible) << "far beyond the widened view";
}

TEST_F(AppearancesTest, NPCBodiesAreOneCopyPerVisibleNPCEachFrame) {
    state::stores().region.setRegionId("dev");
    auto camera = std::make_shared<render::OrthographicCamera>(render::OrthographicCameraDesc{-160, 120, 120, -120, -100, 100, 1});
    camera->position = {0, 10, 0};
    camera->lookAt({0, 0, 0});
    camera->updateProjectionMatrix();
    auto keep = view.setDefaultCamera(camera);
    NPCBodies bodies(entities);
    NPCList npcs(NPCListDesc{.appearance = [&](const std::shared_ptr<NPCEntity>& npc) {
        return std::unique_ptr<NPCAppearanceBase>(std::make_unique<NPCAppearance>(entities, bodies, npc));
    }});
    createNPC({.region = "dev", .position = {10, 0, -20}, .rotation = {0, 1.5, 0}});
    createNPC({.region = "dev", .position = {-30, 0, 5}});
    createNPC({.region = "dev", .position = {-30, 0, 5}});   // on the same spot: drawn over by the one before
    createNPC({.region = "dev", .position = {-30, 0, 5}, .rotation = {0, 0.5, 0}});  // same spot, turned: seen
    createNPC({.region = "dev", .position = {5000, 0, 0}});  // far beyond the widened view
    createNPC({.region = "dev2", .position = {0, 0, 0}});    // of another region: no appearance
    npcs.rebuild();
    ASSERT_EQ(npcs.size(), 6u);
    view.runFrameUpdates(1.0 / 60);
    for (int frame = 0; frame < 2; ++frame) {
        view.runFrameUpdates(1.0 / 60);
        ASSERT_EQ(bodies.mesh().count(), 3u) << "frame " << frame << ": each visible body once, never accumulated";
    }
    bool turned = false;
    for (const glm::mat4& m : bodies.mesh().matrices()) {
        const glm::vec3 centre(m[3]);
        EXPECT_EQ(centre.y, NPCAppearance::kLift) << "the body stands on the ground";
        EXPECT_TRUE(centre.x == 10 || centre.x == -30) << centre.x;
        // 0.5 units wide: the box's 0.8 m by METER, turned (about y) or not.
        EXPECT_NEAR(glm::length(glm::vec3(m[0])), 0.5f, 1e-6f);
        turned = turned || std::abs(m[0][0] - 0.5f) > 1e-3f;
    }
    EXPECT_TRUE(turned) << "the NPC's rotation turns its body";
    OriginalCampaign::clearWorlds();
    npcs.rebuild();
    view.runFrameUpdates(1.0 / 60);
    EXPECT_EQ(bodies.mesh().count(), 0u);
}

TEST_F(AppearancesTest, CampaignStartsOnceAndClearsItsWorldsAtTheEnd) {
    core::seedRandom(7);
    state::stores().settings.setDebugUnits(6);
    GameClock::configurate(0, 24, 60, 60, 1);
    OriginalCampaign::seed();
    EXPECT_EQ(GameClock::time(), 50400);
    EXPECT_EQ(NPCWorld().size(), 6u);
    EXPECT_EQ(SiteWorld().size(), 4u);  // a resource and three dwellings
    EXPECT_EQ(WorkshopWorld().size(), 3u);
    for (const auto& e : NPCWorld().entities()) {
        auto npc = entityAs<NPCEntity>(e);
        EXPECT_EQ(npc->region, "dev");
        EXPECT_GE(npc->position.x, -8);
        EXPECT_LE(npc->position.x, 7);
        EXPECT_EQ(npc->position.x, std::floor(npc->position.x));
    }
    OriginalCampaign::clearWorlds();
    EXPECT_EQ(NPCWorld().size() + SiteWorld().size() + WorkshopWorld().size(), 0u);
    state::stores().settings.setDebugUnits(0);
    OriginalCampaign::seed();
    EXPECT_EQ(NPCWorld().size(), 0u) << "no NPC with debugUnits 0";
    EXPECT_EQ(WorkshopWorld().size(), 3u);
}
