// The view's frame loop, update order, buffer size and pointer delivery (no GL needed).
#include "ViewFixture.hpp"

#include "engine/render/picking/PointerEvent.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/view/RenderCanvas.hpp"
#include "src/view/cameras/RTSCamera.hpp"

#include <gtest/gtest.h>

using namespace game;

// The ratio counts as at least 1 and at most 2, and fractions of a pixel are dropped. A ratio of 3
// turns 1000 by 500 into 2000 by 1000, a ratio of 0.5 leaves it as it is, and 1001 * 1.5 * 0.5 =
// 750.75 gives 750.
TEST(RenderCanvasTest, DrawingBufferFollowsRenderResolutionAndClampedPixelRatio) {
    struct Case { ViewSize size; double resolution; glm::ivec2 buffer; };
    const Case cases[] = {{{1920, 1080, 1}, 0.5, {960, 540}}, {{1920, 1080, 1}, 1, {1920, 1080}},
                          {{1920, 1080, 1}, 0.25, {480, 270}}, {{1920, 1080, 1}, 2, {3840, 2160}},
                          {{1000, 500, 3}, 1, {2000, 1000}}, {{1000, 500, 0.5f}, 1, {1000, 500}},
                          {{1001, 501, 1.5f}, 0.5, {750, 375}}};
    for (const auto& c : cases) EXPECT_EQ(RenderCanvas::bufferSizeFor(c.size, c.resolution), c.buffer);
}

TEST(RenderCanvasTest, ChangingRenderResolutionResizesTheBufferWithoutRebuilding) {
    viewtest::resetGlobals();
    RenderCanvas a, b;
    a.resize({1920, 1080, 1});
    b.resize({1920, 1080, 1});
    auto node = std::make_shared<render::Node>();
    a.scene().add(node);
    // Neither canvas is resized again: both have to pick the change up from the store, which is
    // why there are two. The same node is still in the scene afterwards, so the scene was kept.
    state::stores().settings.setRenderResolution(0.5);
    EXPECT_EQ(a.bufferSize(), glm::ivec2(960, 540));
    EXPECT_EQ(b.bufferSize(), glm::ivec2(960, 540));
    EXPECT_EQ(a.scene().children().front(), node);
}

TEST(RenderCanvasTest, ControlsUpdateFirstThenCreationOrder) {
    viewtest::resetGlobals();
    RenderCanvas view;
    std::vector<std::string> order;
    // Resetting a handle ends its callback, so all three are held in variables. The controls
    // callback is registered second and must still run first; the other two keep the order they
    // were added in.
    auto one = view.onUpdate([&](double) { order.push_back("one"); });
    auto controls = view.onUpdate([&](double) { order.push_back("controls"); }, UpdateOrder::Controls);
    auto two = view.onUpdate([&](double dt) { order.push_back("two " + std::to_string(int(dt * 1000))); });
    view.runFrameUpdates(0.016);
    EXPECT_EQ(order, (std::vector<std::string>{"controls", "one", "two 16"}));
    order.clear();
    one.reset();
    view.runFrameUpdates(0.016);
    EXPECT_EQ(order, (std::vector<std::string>{"controls", "two 16"}));
}

TEST(RenderCanvasTest, FrameLoopNamesParse) {
    EXPECT_EQ(parseFrameLoop("always"), FrameLoop::Always);
    EXPECT_EQ(parseFrameLoop("demand"), FrameLoop::Demand);
    EXPECT_EQ(parseFrameLoop("never"), FrameLoop::Never);
}

TEST(RenderCanvasTest, PointerEventsReachTheNodeUnderThePointer) {
    viewtest::resetGlobals();
    state::stores().settings.setDebug(false);  // no focus marker in the way
    RenderCanvas view;
    view.resize({800, 600, 1});
    // A quarter turn down about x from height 10 makes the camera look straight down, so the
    // middle of the window, 400, 300, falls on the box at the origin.
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(0, 10, 0), .rotation = glm::vec3(-1.5707963f, 0, 0), .zoom = 10});
    view.runFrameUpdates(0.016);
    auto group = std::make_shared<render::Node>();
    auto box = std::make_shared<render::Mesh>(render::makeBox(4, 1, 4), std::make_shared<render::BasicMaterial>());
    group->add(box);
    view.scene().add(group);
    std::vector<std::string> seen;
    glm::vec3 downPoint(0.0f);
    box->pointer.onPointerDown = [&](render::PointerEvent& e) { seen.push_back("down"); downPoint = e.point; };
    box->pointer.onClick = [&](render::PointerEvent&) { seen.push_back("click"); };
    // The box has no handler for the release, so the event climbs to the group, and its object
    // still names the box that was hit.
    group->pointer.onPointerUp = [&](render::PointerEvent& e) {
        seen.push_back("group up");
        EXPECT_EQ(e.object, box.get());
    };
    box->pointer.onPointerMove = [&](render::PointerEvent& e) {
        seen.push_back("move");
        e.stopPropagation();
    };
    group->pointer.onPointerMove = [&](render::PointerEvent&) { seen.push_back("group move"); };
    view.handleEvent(viewtest::button(true, SDL_BUTTON_LEFT, 400, 300));
    view.handleEvent(viewtest::motion(405, 300));
    view.handleEvent(viewtest::button(false, SDL_BUTTON_LEFT, 405, 300));
    view.handleEvent(viewtest::button(true, SDL_BUTTON_LEFT, 10, 10));  // beside the box: nothing
    // No "group move" appears because the box stopped that event. Moving five pixels between press
    // and release still leaves a click, which comes after the release.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "move", "group up", "click"}));
    // The box is 1 high and centred on the origin, so a ray from above meets its top at 0.5.
    EXPECT_NEAR(downPoint.y, 0.5f, 1e-4f);
}
