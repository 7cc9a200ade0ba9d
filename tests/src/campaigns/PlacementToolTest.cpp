// The placement tool: what each selection of the tools bar does, its two random draws, and clicks
// on a view looking straight down at a ground plane 2 units up.
#include "src/campaigns/closeup/EntityPlacementTool.hpp"

#include "engine/core/Log.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/entities/Factories.hpp"
#include "src/entities/Worlds.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace game {
namespace {

// Follows a placement from the tools state to a new record: placementAction turns the selection
// into an action, drawPlacement turns two random numbers into a yaw and a scale, and place creates
// the entity at the hit point. The first tests call these steps directly with scripted random
// numbers, so yaw and scale can be checked exactly. The click tests run the whole tool instead,
// sending mouse events through a SceneView and casting rays at the CameraFocus target. The worlds,
// the stores and the focus target are shared state, so they have to be set or emptied between
// cases.
constexpr double kPi = std::numbers::pi;

// Hands out the given draws in order and counts how many were taken.
struct ScriptedDraws {
    std::vector<double> values;
    std::size_t taken = 0;
    std::function<double()> fn() {
        // The function keeps a pointer to this object, which must therefore outlive it. Taking
        // more draws than were scripted makes at() throw.
        return [this] { return values.at(taken++); };
    }
};

struct PlacementTest : ::testing::Test {
    testsupport::FreshProcess fresh;
    // Sums all three worlds, so an entity of the wrong kind is noticed too.
    static std::size_t total() { return NPCWorld().size() + SiteWorld().size() + WorkshopWorld().size(); }
};

TEST_F(PlacementTest, EachSelectionAddsItsKindWithBothDrawsOrOnlyLogs) {
    struct Case {
        const char* mode;
        const char* tool;
        const char* entity;
        PlacementAction action;
        std::size_t npcs, sites, workshops, draws, removeLines;
    };
    // The counts are those of one action on empty worlds. An unknown entity name ends up as a
    // workshop, while REMOVE takes no draws and writes one line.
    const Case cases[] = {
        {"ENTITY", "ADD", "NPC", PlacementAction::AddNPC, 1, 0, 0, 2, 0},
        {"ENTITY", "ADD", "RESOURCE", PlacementAction::AddResource, 0, 1, 0, 2, 0},
        {"ENTITY", "ADD", "DWELLING", PlacementAction::AddDwelling, 0, 1, 0, 2, 0},
        {"ENTITY", "ADD", "WORKSHOP", PlacementAction::AddWorkshop, 0, 0, 1, 2, 0},
        {"ENTITY", "ADD", "SOMETHING ELSE", PlacementAction::AddWorkshop, 0, 0, 1, 2, 0},
        {"ENTITY", "REMOVE", "NPC", PlacementAction::LogRemove, 0, 0, 0, 0, 1},
        {"TERRAIN", "ADD", "NPC", PlacementAction::Nothing, 0, 0, 0, 0, 0},
        {"PAINT", "ADD", "RESOURCE", PlacementAction::Nothing, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.tool + " " + c.entity);
        state::ToolsState tools;
        tools.mode = c.mode;
        tools.entity.activeTool = c.tool;
        tools.entity.activeEntity = c.entity;
        ASSERT_EQ(placementAction(tools), c.action);
        core::LogCapture log;
        // The third value is a spare: an action that took one draw too many would show up as a
        // count of 3 and not as an exception.
        ScriptedDraws draws{{0.25, 0.6, 0.9}};
        place(c.action, "close_up", {3, -1.5f, 4}, draws.fn());
        EXPECT_EQ(NPCWorld().size(), c.npcs);
        EXPECT_EQ(SiteWorld().size(), c.sites);
        EXPECT_EQ(WorkshopWorld().size(), c.workshops);
        EXPECT_EQ(draws.taken, c.draws);
        EXPECT_EQ(log.count("remove"), c.removeLines);
        // The next row counts from zero again, so the worlds have to be emptied here.
        testsupport::resetProcessState();
    }
}

TEST_F(PlacementTest, RecordsTakeRegionHitPointYawAndOnlyTheResourceTheScale) {
    // Two draws for each of the four actions, the same pair every time. The yaw is 0.25 * 2 pi =
    // 0.5 pi and the scale 0.5 + 0.6 / 2 = 0.8. If one action took a different number of draws,
    // the later ones would start at the wrong value and get another yaw.
    ScriptedDraws draws{{0.25, 0.6, 0.25, 0.6, 0.25, 0.6, 0.25, 0.6}};
    for (auto a : {PlacementAction::AddNPC, PlacementAction::AddResource, PlacementAction::AddDwelling, PlacementAction::AddWorkshop})
        place(a, "close_up", {3, -1.5f, 4}, draws.fn());
    // These coordinates are exact in float as well as in double, so the positions can be compared
    // with ==.
    const Vec3 at{3, -1.5, 4}, turn{0, 0.5 * kPi, 0};
    auto npc = std::dynamic_pointer_cast<NPCEntity>(NPCWorld().entities().at(0));
    ASSERT_TRUE(npc);
    EXPECT_EQ(npc->region, "close_up");
    EXPECT_EQ(npc->position, at);
    EXPECT_EQ(npc->rotation, turn);
    auto resource = std::dynamic_pointer_cast<ResourceEntity>(SiteWorld().entities().at(0));
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->_position, at);
    EXPECT_EQ(resource->_rotation, turn);
    EXPECT_DOUBLE_EQ(resource->_scale, 0.8);
    // Resources and dwellings share the site world in the order they were added, so the dwelling
    // comes second.
    auto dwelling = std::dynamic_pointer_cast<DwellingEntity>(SiteWorld().entities().at(1));
    ASSERT_TRUE(dwelling);
    EXPECT_EQ(dwelling->_rotation, turn);
    // The second draw is taken for a dwelling as well, but its scale stays 1.
    EXPECT_DOUBLE_EQ(dwelling->_scale, 1.0);
    auto workshop = std::dynamic_pointer_cast<WorkshopEntity>(WorkshopWorld().entities().at(0));
    ASSERT_TRUE(workshop);
    EXPECT_EQ(workshop->region, "close_up");
    EXPECT_EQ(workshop->rotation, turn);
}

TEST_F(PlacementTest, DrawsCoverYawAndScaleRanges) {
    struct Case { double first, second, yaw, scale; };
    // Yaw is the first draw times 2 pi and scale is 0.5 plus half the second. Draws lie below 1,
    // so the last row stands near the upper end: 0.5 + 0.999999 / 2 = 0.9999995, still under 1.
    const Case cases[] = {{0, 0, 0, 0.5}, {0.5, 0.5, kPi, 0.75}, {0.999999, 0.999999, 2 * kPi * 0.999999, 0.9999995}};
    for (const auto& c : cases) {
        ScriptedDraws draws{{c.first, c.second}};
        const PlacementDraws d = drawPlacement(draws.fn());
        EXPECT_DOUBLE_EQ(d.yaw, c.yaw);
        EXPECT_DOUBLE_EQ(d.scale, c.scale);
        EXPECT_LT(d.yaw, 2 * kPi);
        EXPECT_LT(d.scale, 1.0);
    }
}

// Window y runs down and NDC y runs up, so the top left corner is (-1, 1) and the bottom right one
// (1, -1).
TEST(WindowToNdc, CornersAndCentre) {
    EXPECT_EQ(windowToNdc({0, 0}, {200, 100}), glm::vec2(-1, 1));
    EXPECT_EQ(windowToNdc({100, 50}, {200, 100}), glm::vec2(0, 0));
    EXPECT_EQ(windowToNdc({200, 100}, {200, 100}), glm::vec2(1, -1));
}

// A 100 x 100 view, one unit per pixel, looking straight down; the ground plane lies at y = 2, so
// pixel (40, 30) is the ground point (-10, 2, -20).
struct PlacementClicks : PlacementTest {
    void SetUp() override {
        PlacementTest::SetUp();
        view.resize({100, 100, 1});
        // The frustum is 100 units wide and high over 100 x 100 pixels, which gives the one unit
        // per pixel.
        auto cam = std::make_shared<render::OrthographicCamera>(render::OrthographicCameraDesc{-50, 50, 50, -50, 0.1f, 100, 1});
        cam->position = {0, 10, 0};
        // Pitched down by 90 degrees, the camera has -z at the top of its picture: pixel (40, 30)
        // lies at x = 40 - 50 = -10 and z = 30 - 50 = -20.
        cam->rotation = {-kPi / 2, 0, 0};
        cameraHandle = view.setDefaultCamera(cam);
        auto geometry = render::makePlane(60, 60);
        ground = std::make_shared<render::Mesh>(geometry, std::make_shared<render::BasicMaterial>());
        // Lays the upright plane flat, so that it covers -30 to 30 in x and z.
        ground->rotation.x = -kPi / 2;
        ground->position.y = 2;
    }
    // The event goes straight to the view and does not pass through SDL's queue.
    void button(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        view.handleEvent(e);
    }
    void move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        view.handleEvent(e);
    }
    SceneView view;
    // Declared after the view, so it is destroyed before it.
    core::Connection cameraHandle;
    std::shared_ptr<render::Mesh> ground;
};

TEST_F(PlacementClicks, PressDragReleaseAddsAnNPCUnderTheRelease) {
    CameraFocus::setTarget(ground);
    state::stores().region.setRegionId("close_up");
    EntityPlacementTool tool(view);
    // This pixel is the ground point (-40, -40), outside the 60 x 60 plane: only the release
    // decides where the NPC goes.
    button(SDL_MOUSEBUTTONDOWN, 10, 10);
    move(25, 20);
    button(SDL_MOUSEBUTTONUP, 40, 30);
    ASSERT_EQ(NPCWorld().size(), 1u);
    auto npc = std::dynamic_pointer_cast<NPCEntity>(NPCWorld().entities().at(0));
    EXPECT_EQ(npc->region, "close_up");
    EXPECT_NEAR(npc->position.x, -10, 1e-4);
    EXPECT_NEAR(npc->position.y, 2, 1e-4);
    EXPECT_NEAR(npc->position.z, -20, 1e-4);
    EXPECT_EQ(total(), 1u) << "the press and the drag add nothing of their own";
}

// Each case changes one thing from the first row, which adds one NPC, and so adds nothing.
TEST_F(PlacementClicks, ClicksThatAddNothing) {
    struct Case {
        const char* name;
        bool target;
        const char* mode;
        bool pressOnView;
        int releaseX;
        std::size_t added;
    };
    const Case cases[] = {
        {"the same click with a target, in mode ENTITY, over the ground", true, "ENTITY", true, 45, 1},
        {"no target", false, "ENTITY", true, 45, 0},
        {"terrain mode", true, "TERRAIN", true, 45, 0},
        {"paint mode", true, "PAINT", true, 45, 0},
        {"the ray misses the target", true, "ENTITY", true, 95, 0},
        {"a release without a press on the view", true, "ENTITY", false, 45, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus target outlives the tool, so each row sets it anew, to null where there should
        // be none.
        CameraFocus::setTarget(c.target ? ground : nullptr);
        state::stores().tools.setMode(c.mode);
        ground->scale = glm::vec3(0.5f);  // 30 x 30 units: pixel (45, 45) lies on it, (95, 45) beyond
        EntityPlacementTool tool(view);
        if (c.pressOnView) button(SDL_MOUSEBUTTONDOWN, 45, 45);
        button(SDL_MOUSEBUTTONUP, c.releaseX, 45);
        EXPECT_EQ(total(), c.added);
        // Only the NPC world is emptied: an entity added to another world would stay and spoil the
        // next row's total.
        NPCWorld().clear();
    }
}

} // namespace
} // namespace game
