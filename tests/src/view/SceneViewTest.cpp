// The view's frame loop, update order, buffer size, camera and stand-in stacks, pointer delivery and
// adaptive scale (no GL needed).
#include "ViewFixture.hpp"

#include "engine/render/picking/PointerEvent.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/RTSCamera.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace game;

TEST(SceneViewTest, DrawingBufferFollowsRenderResolutionAndClampedPixelRatio) {
    struct Case { ViewSize size; double resolution; glm::ivec2 buffer; };
    // Read together, the cases fix the formula: size times ratio times resolution, with the ratio
    // pulled into 1 to 2 and the result cut, not rounded. The last height is 501 * 1.5 * 0.5 =
    // 375.75, so 375.
    const Case cases[] = {{{1920, 1080, 1}, 0.5, {960, 540}}, {{1920, 1080, 1}, 1, {1920, 1080}},
                          {{1920, 1080, 1}, 0.25, {480, 270}}, {{1920, 1080, 1}, 2, {3840, 2160}},
                          {{1000, 500, 3}, 1, {2000, 1000}}, {{1000, 500, 0.5f}, 1, {1000, 500}},
                          {{1001, 501, 1.5f}, 0.5, {750, 375}}};
    for (const auto& c : cases) {
        // A fresh state for each case keeps the resolution of the case before from leaking in. The
        // setting is in the store before the view is built, so the view has to start from the
        // current value, not only follow later changes.
        testsupport::resetProcessState();
        state::stores().settings.setRenderResolution(c.resolution);
        SceneView view;
        view.resize(c.size);
        EXPECT_EQ(view.bufferSize(), c.buffer) << c.size.width << "x" << c.size.height << " ratio " << c.size.pixelRatio
                                               << " at " << c.resolution;
    }
}

TEST(SceneViewTest, ChangingRenderResolutionResizesTheBufferWithoutRebuilding) {
    testsupport::resetProcessState();
    SceneView a, b;
    a.resize({1920, 1080, 1});
    b.resize({1920, 1080, 1});
    auto node = std::make_shared<render::Node>();
    a.scene().add(node);
    // The store alone drives this: no resize follows, yet both views must report the new size at
    // once, before any frame is run.
    state::stores().settings.setRenderResolution(0.5);
    EXPECT_EQ(a.bufferSize(), glm::ivec2(960, 540));
    EXPECT_EQ(b.bufferSize(), glm::ivec2(960, 540));
    EXPECT_EQ(a.scene().children().front(), node);
}

TEST(SceneViewTest, ControlsUpdateFirstThenCreationOrder) {
    testsupport::resetProcessState();
    SceneView view;
    std::vector<std::string> order;
    auto one = view.onUpdate([&](double) { order.push_back("one"); });
    auto controls = view.onUpdate([&](double) { order.push_back("controls"); }, UpdateOrder::Controls);
    auto two = view.onUpdate([&](double dt) { order.push_back("two " + std::to_string(int(dt * 1000))); });
    // The step is handed over in seconds, so 0.016 shows up as 16 in the recorded name, which
    // proves the callback gets the frame's own delta.
    view.runFrameUpdates(0.016);
    EXPECT_EQ(order, (std::vector<std::string>{"controls", "one", "two 16"}));
    order.clear();
    // Ending the first subscription must leave the others in place and in order.
    one.reset();
    view.runFrameUpdates(0.016);
    EXPECT_EQ(order, (std::vector<std::string>{"controls", "two 16"}));
}

TEST(SceneViewTest, PointerEventsReachTheNodeUnderThePointer) {
    testsupport::resetProcessState();
    state::stores().settings.setDebug(false);  // no focus marker in the way
    SceneView view;
    view.resize({800, 600, 1});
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
    group->pointer.onPointerUp = [&](render::PointerEvent& e) {
        seen.push_back("group up");
        EXPECT_EQ(e.object, box.get());
    };
    // Stopping the move at the box is what keeps the group's move handler below from running. The
    // release is not stopped, so it does reach the group.
    box->pointer.onPointerMove = [&](render::PointerEvent& e) {
        seen.push_back("move");
        e.stopPropagation();
    };
    group->pointer.onPointerMove = [&](render::PointerEvent&) { seen.push_back("group move"); };
    view.handleEvent(viewtest::button(true, SDL_BUTTON_LEFT, 400, 300));
    view.handleEvent(viewtest::motion(405, 300));
    view.handleEvent(viewtest::button(false, SDL_BUTTON_LEFT, 405, 300));
    view.handleEvent(viewtest::button(true, SDL_BUTTON_LEFT, 10, 10));  // beside the box: nothing
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "move", "group up", "click"}));
    EXPECT_NEAR(downPoint.y, 0.5f, 1e-4f);
}

// Held cameras stack up: the latest one held is current, and when it is let go the view falls back
// to what is still held, or to its own camera. The signal counts switches of the current camera,
// so letting go of one further down is silent.
TEST(SceneViewTest, LatestHeldCameraWinsAndOnlyLosingTheCurrentOneIsAChange) {
    testsupport::resetProcessState();
    SceneView view;
    const render::Camera* own = &view.camera();
    int changes = 0;
    auto watch = view.cameraChanged().connect([&] { ++changes; });
    auto a = std::make_shared<render::OrthographicCamera>();
    auto b = std::make_shared<render::OrthographicCamera>();
    auto holdA = view.setDefaultCamera(a);
    auto holdB = view.setDefaultCamera(b);
    EXPECT_EQ(&view.camera(), b.get());
    EXPECT_EQ(changes, 2);
    holdA.reset();  // not the current one: nothing changes
    EXPECT_EQ(&view.camera(), b.get());
    EXPECT_EQ(changes, 2);
    // The first camera was let go earlier, so nothing is left under this one and the view returns
    // to its own. That is the third change, after the two holds.
    holdB.reset();
    EXPECT_EQ(&view.camera(), own);
    EXPECT_EQ(changes, 3);
    // A handle that outlives its view lets go safely.
    auto later = std::make_unique<SceneView>();
    auto late = later->setDefaultCamera(a);
    // The view goes first, so the handle is reset with nothing behind it. The camera itself lives
    // on through the test's own pointer.
    later.reset();
    late.reset();
}

TEST(SceneViewTest, PointerInputPicksInTheLatestStandInWhileItIsHeld) {
    testsupport::resetProcessState();
    state::stores().settings.setDebug(false);
    SceneView view;
    view.resize({800, 600, 1});
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(0, 10, 0), .rotation = glm::vec3(-1.5707963f, 0, 0), .zoom = 10});
    view.runFrameUpdates(0.016);
    std::vector<std::string> seen;
    // Each scene gets the same box in the same place, so the recorded name can only tell which
    // scene the press was picked in.
    auto boxIn = [&](render::Scene& scene, std::string name) {
        auto box = std::make_shared<render::Mesh>(render::makeBox(4, 1, 4), std::make_shared<render::BasicMaterial>());
        // The name is captured by value because the handler runs long after this call has
        // returned; the list is shared by reference and outlives the presses.
        box->pointer.onPointerDown = [&seen, name](render::PointerEvent&) { seen.push_back(name); };
        scene.add(box);
    };
    boxIn(view.scene(), "own");
    auto first = std::make_shared<render::Scene>(), second = std::make_shared<render::Scene>();
    boxIn(*first, "first");
    boxIn(*second, "second");
    // Press and release go together, so no button is still down when the next press picks in
    // another scene.
    const auto press = [&] {
        view.handleEvent(viewtest::button(true, SDL_BUTTON_LEFT, 400, 300));
        view.handleEvent(viewtest::button(false, SDL_BUTTON_LEFT, 400, 300));
    };
    {
        auto a = view.standIn(first);
        auto b = view.standIn(second);
        press();
        b.reset();
        press();
    }
    press();
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "first", "own"}));
}

// Frames of the display as the host times them: `ms` apart, `busyMs` of them spent working.
struct DisplayFrames {
    core::ManualClock clock;
    double periodMs = 1000.0 / 60;
    // The clock moves on before the frame is stamped, so the start time already includes this
    // frame's length. Milliseconds become seconds on the way: next(90, 90) gives a delta and a
    // busy time of 0.09 s against a period of about 0.0167 s.
    core::FrameTiming next(double ms, double busyMs) {
        clock.advance(ms);
        return {.deltaSeconds = ms / 1000, .busySeconds = busyMs / 1000, .periodSeconds = periodMs / 1000,
                .startMs = clock.nowMs()};
    }
};

TEST(SceneViewTest, FramesThatKeepMissingTheDisplayShrinkTheBufferOnceAStepAndSayWhy) {
    if (!adaptiveResolutionAllowed(std::getenv("VELLORIAN_ADAPTIVE_RESOLUTION")))
        GTEST_SKIP() << "adaptive resolution is turned off in this environment";
    testsupport::resetProcessState();
    SceneView view;  // the default record: 1, 0.5, 1, 200 ms
    view.resize({1280, 720, 1});
    DisplayFrames display;
    core::LogCapture log;
    // No size given: the view adapts, then stops short of drawing (no GL here).
    for (int i = 0; i < 4; ++i) view.frame(display.next(90, 90), ViewSize{});
    // Four frames of 90 ms make 360 ms, enough for one step down and not for two. The buffer
    // follows at once: 1280 * 0.9 = 1152 and 720 * 0.9 = 648.
    EXPECT_DOUBLE_EQ(view.resolutionScale(), 0.9);
    EXPECT_EQ(view.bufferSize(), glm::ivec2(1152, 648));
    EXPECT_EQ(log.count("Drawing at 0.9 of the resolution to keep up with the display"), 1u);
    // Another 3600 ms is far more than the four remaining steps need, so this also shows that the
    // scale stops at 0.5 and that staying there logs nothing more.
    for (int i = 0; i < 40; ++i) view.frame(display.next(90, 90), ViewSize{});
    EXPECT_DOUBLE_EQ(view.resolutionScale(), 0.5);
    EXPECT_EQ(view.bufferSize(), glm::ivec2(640, 360));
    EXPECT_EQ(log.count("Drawing at"), 5u) << "0.9, 0.8, 0.7, 0.6 and 0.5, each once";
    // A view that stopped redrawing does not answer for the frames.
    view.setFrameloop(FrameLoop::Demand);
    // These frames are busy for 1 ms out of 5, so they leave plenty of room. The scale must still
    // stay at 0.5, because a demand view's frames say nothing about the cost of drawing.
    for (int i = 0; i < 40; ++i) view.frame(display.next(5, 1), ViewSize{});
    EXPECT_DOUBLE_EQ(view.resolutionScale(), 0.5);
}
