// The strategy camera, its focus point and the camera controls, with the figures players rely on.
#include "ViewFixture.hpp"

#include "engine/render/scene/Mesh.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/CloseUpControls.hpp"
#include "src/view/controls/KeyBindings.hpp"
#include "src/view/controls/RTSControls.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace game;
using viewtest::key;

namespace {

// Drives the strategy camera and its two sets of controls through a real SceneView, then reads
// back position, zoom and focus point. Orbit controls are checked after runFrameUpdates, which
// turns the camera first and computes the focus point afterwards. Close-up controls react to
// wheel, drag and key events at once, but held movement keys act frame by frame. Focus, published
// zoom and the stores are process-wide, so the fixture resets them before every test. The last two
// tests cover key names and bindings without a view.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::resetProcessState();
        view.resize({1280, 720, 1});
    }
    SceneView view;
};

// The close-up test scene: camera at (-73, 125, 73) with the default orientation, close-up controls.
class CloseUpTest : public CameraTest {
protected:
    // The base set-up has to run first, as it resets the shared state and sizes the view. Leaving
    // the main menu matters too: keys are ignored there, so every press in these tests would do
    // nothing.
    void SetUp() override {
        CameraTest::SetUp();
        camera = std::make_unique<RTSCamera>(view, RTSCameraParams{.position = glm::vec3(-73, 125, 73)});
        controls = std::make_unique<CloseUpControls>(view);
        state::stores().menu.setInMainMenu(false);
    }
    // One frame at 60 Hz. Key-driven movement advances here, so the expected distances are counted
    // in calls to this.
    void frame() { view.runFrameUpdates(1.0 / 60); }
    glm::dvec3 position() const { return glm::dvec3(camera->camera().position); }
    void press(SDL_Keycode k, Uint16 mod = KMOD_NONE) { view.handleEvent(key(true, k, mod)); }
    void release(SDL_Keycode k, Uint16 mod = KMOD_NONE) { view.handleEvent(key(false, k, mod)); }
    // Members are destroyed in reverse order, so the controls go before the camera, and both
    // before the view in the base class that they were built on.
    std::unique_ptr<RTSCamera> camera;
    std::unique_ptr<CloseUpControls> controls;
};

} // namespace

TEST_F(CameraTest, FocusWithoutTerrainIsWhereTheCentralRayMeetsTheGround) {
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(-73, 125, 73)});
    view.runFrameUpdates(0.016);
    // The default view looks 50 degrees below the horizon, so a drop of 125 covers 125 * tan(40°)
    // = 104.9 along the ground, or 74.17 on each axis. That gives x = -73 + 74.17 = 1.17 and z =
    // -1.17.
    const glm::dvec3 f = CameraFocus::position();
    EXPECT_NEAR(f.x, 1.17, 0.01);
    EXPECT_NEAR(f.y, 0.0, 1e-6);
    EXPECT_NEAR(f.z, -1.17, 0.01);
    EXPECT_EQ(&view.camera(), &cam.camera());
}

TEST_F(CameraTest, FocusRayAgainstATargetKeepsThePreviousPointOnAMiss) {
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(10, 10, -10), .rotation = glm::vec3(-1.5707963f, 0, 0)});
    auto ground = std::make_shared<render::Mesh>(render::makePlane(4, 4), std::make_shared<render::BasicMaterial>());
    ground->rotation.x = -1.5707963f;  // flat, facing up
    ground->position = {10, 3, -10};
    CameraFocus::setTarget(ground);
    view.runFrameUpdates(0.016);
    EXPECT_NEAR(CameraFocus::position().y, 3.0, 1e-4);
    EXPECT_NEAR(CameraFocus::position().x, 10.0, 1e-4);
    // If a miss fell back to the ground plane, the focus would jump to x = 100. Staying at 10
    // shows that the last hit is kept.
    cam.camera().position = {100, 10, 100};  // the ray now misses the small target
    view.runFrameUpdates(0.016);
    EXPECT_NEAR(CameraFocus::position().x, 10.0, 1e-4);
}

TEST_F(CameraTest, ARayParallelToTheGroundKeepsThePreviousFocus) {
    render::OrthographicCamera cam;
    cam.position = {0, 5, 0};
    cam.rotation = {0, 0, 0};  // looking along -z, level
    // No frame runs here, so the camera's matrix is brought up to date by hand before focusPoint
    // uses it.
    cam.updateMatrixWorld();
    // With no target the ray is tested against the ground at y = 0. A level ray at height 5 never
    // reaches it, so the point passed in last comes back unchanged.
    const glm::dvec3 kept = RTSCamera::focusPoint(cam, nullptr, {7, 0, 7});
    EXPECT_EQ(kept, glm::dvec3(7, 0, 7));
}

TEST_F(CameraTest, CameraGoesBackToThePreviousDefaultWhenItGoesAway) {
    // Remembered by address, because the camera below replaces the view's default while it lives
    // and its destructor has to put this same one back.
    render::Camera* before = &view.camera();
    {
        RTSCamera cam(view);
        EXPECT_EQ(&view.camera(), &cam.camera());
        EXPECT_NEAR(cam.camera().zoom, 80, 0);
        EXPECT_EQ(cam.camera().rotationOrder, render::EulerOrder::YXZ);
    }
    EXPECT_EQ(&view.camera(), before);
}

TEST_F(CameraTest, DebugMarkerAndSmaaFollowTheSettings) {
    auto& settings = state::stores().settings;
    RTSCamera cam(view);
    EXPECT_TRUE(cam.hasDebugMarker());  // both on by default
    EXPECT_TRUE(cam.hasSmaa());
    EXPECT_EQ(view.postChain() != nullptr, true);
    // Settings take effect at once: no frame runs between the change and the checks. The view's
    // post chain exists just while SMAA is on.
    settings.setSmaa(false);
    settings.setDebug(false);
    EXPECT_FALSE(cam.hasSmaa());
    EXPECT_EQ(view.postChain(), nullptr);
    EXPECT_FALSE(cam.hasDebugMarker());
    settings.setSmaa(true);
    EXPECT_TRUE(cam.hasSmaa());
    EXPECT_NE(view.postChain(), nullptr);
}

TEST_F(CameraTest, OrbitControlsTurnAnUnrotatedCameraToThePivotOnTheFirstFrame) {
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(10, 10, -10)});
    // An infinite limit takes the tilt clamp out of play. This camera stands 54.7 degrees from
    // vertical, so it would pass the default limit of 60 as well.
    RTSControls controls(view, {.maxPolarAngle = std::numeric_limits<double>::infinity()});
    view.runFrameUpdates(0.016);
    const glm::vec3 dir = cam.camera().viewDirection();
    const glm::vec3 expected = glm::normalize(glm::vec3(-10, -10, 10));
    EXPECT_NEAR(glm::dot(dir, expected), 1.0f, 1e-5f);
    // The focus point is computed after the controls turned the camera: the origin.
    EXPECT_NEAR(glm::length(glm::vec3(CameraFocus::position())), 0.0f, 1e-3f);
}

TEST_F(CameraTest, OrbitControlsKeepTheCameraAtLeastThirtyDegreesUp) {
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(0, 1, 20)});  // nearly level
    RTSControls controls(view);
    view.runFrameUpdates(0.016);
    const glm::vec3 p = cam.camera().position;
    // The polar angle is measured from straight up, with the pivot at the origin. The start is at
    // 87 degrees and is pulled back to 60, which is 30 above the ground.
    const double polar = std::acos(p.y / glm::length(p));
    EXPECT_NEAR(polar, 3.14159265 / 3, 1e-4);
}

TEST_F(CameraTest, OrbitDragEasesOutWithDampingOfFivePercent) {
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(0, 20, 20)});
    RTSControls controls(view);
    view.runFrameUpdates(0.016);
    // The angle around the vertical axis, zero towards +z. It is read after a first frame so that
    // the controls have already settled the camera.
    const double theta0 = std::atan2(cam.camera().position.x, cam.camera().position.z);
    // A horizontal drag of 72 px on a 720 px high view asks for a turn of 2π / 10.
    controls.beginDrag(SDL_BUTTON_LEFT, false, {100, 100});
    controls.dragTo({172, 100});
    view.runFrameUpdates(0.016);
    const double theta1 = std::atan2(cam.camera().position.x, cam.camera().position.z);
    // Each frame applies 5% of the turn still owed: 0.05 * 0.628 = 0.031 radians on the first. A
    // drag to the right lowers the angle, hence the minus sign.
    EXPECT_NEAR(theta1 - theta0, -0.05 * 2 * 3.14159265 / 10, 1e-4);
    // The rest arrives as a shrinking series. After 401 frames 0.95^401 of the turn is left, far
    // below the tolerance, even though the drag is never ended.
    for (int i = 0; i < 400; ++i) view.runFrameUpdates(0.016);
    const double thetaEnd = std::atan2(cam.camera().position.x, cam.camera().position.z);
    EXPECT_NEAR(thetaEnd - theta0, -2 * 3.14159265 / 10, 1e-3);
}

TEST_F(CameraTest, ModifierSwapsOrbitAndPanButtons) {
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(0, 20, 20)});
    // Without damping the whole pan lands in one frame, so it can be compared with the full
    // distance.
    RTSControls controls(view, {.enableDamping = false});
    view.runFrameUpdates(0.016);
    const glm::vec3 before = cam.camera().position;
    controls.beginDrag(SDL_BUTTON_LEFT, true, {0, 0});  // left with a modifier pans
    controls.dragTo({80, 0});                          // 80 px at zoom 80: one world unit
    controls.endDrag(SDL_BUTTON_LEFT);
    view.runFrameUpdates(0.016);
    const glm::vec3 moved = cam.camera().position - before;
    EXPECT_NEAR(glm::length(moved), 1.0f, 1e-4f);
    // The pivot moves as far as the camera does; otherwise the pan would also turn the view.
    EXPECT_NEAR(glm::length(glm::vec3(controls.target())), 1.0f, 1e-4f);
}

TEST_F(CameraTest, APressIsJudgedByTheModifiersHeldWhenItHappened) {
    // Ctrl down, button down, Ctrl up, all queued before the controls see them: the drag pans.
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(0, 20, 20)});
    RTSControls controls(view, {.enableDamping = false});
    view.runFrameUpdates(0.016);
    const glm::vec3 before = cam.camera().position;
    view.handleEvent(key(true, SDLK_LCTRL, KMOD_LCTRL));
    view.handleEvent(viewtest::button(true, SDL_BUTTON_LEFT, 10, 10));
    view.handleEvent(key(false, SDLK_LCTRL, KMOD_NONE));
    view.handleEvent(viewtest::motion(90, 10));
    view.handleEvent(viewtest::button(false, SDL_BUTTON_LEFT, 90, 10));
    // By this frame Ctrl is already up. Reading the modifiers now would make the drag an orbit and
    // leave the target at the origin, whereas a pan of 80 px moves it by one unit.
    view.runFrameUpdates(0.016);
    EXPECT_NEAR(glm::length(glm::vec3(controls.target())), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(cam.camera().position - before), 1.0f, 1e-4f);
}

TEST_F(CameraTest, WheelZoomsByTheSquareOfPointNineFiveTowardTheCursor) {
    RTSCamera cam(view, RTSCameraParams{.position = glm::vec3(0, 20, 20)});
    RTSControls controls(view);
    view.runFrameUpdates(0.016);
    auto& c = cam.camera();
    const glm::vec2 cursor(1000, 200);
    const glm::vec2 ndc = view.toNdc(cursor.x, cursor.y);
    // Taken before the wheel turns, since the zoom changes what the same cursor position maps to.
    const glm::vec3 before = c.unproject({ndc, 0});
    controls.wheel(1, cursor);
    view.runFrameUpdates(0.016);
    EXPECT_NEAR(c.zoom, 80 / 0.9025, 1e-9);
    // The zoom and position have just changed, so the matrices are refreshed before unprojecting
    // again. Stale ones would give a wrong world point.
    c.updateWorldFromRoot();
    const glm::vec3 after = c.unproject({ndc, 0});
    // The world point under the cursor stays under it (its position on the camera plane).
    const glm::vec3 right(c.worldMatrix()[0]), up(c.worldMatrix()[1]);
    // The difference is measured along the camera's right and up axes, so a shift in depth, which
    // does not show on screen, is left out.
    EXPECT_NEAR(glm::dot(after - before, right), 0, 1e-3);
    EXPECT_NEAR(glm::dot(after - before, up), 0, 1e-3);
    for (int i = 0; i < 20; ++i) {
        controls.wheel(1, cursor);
        view.runFrameUpdates(0.016);
    }
    // Seven notches are enough to get from 80 past 160, so the remaining ones push against the
    // limit. The zoom lands exactly on it, as it does on 50 on the way down.
    EXPECT_DOUBLE_EQ(c.zoom, 160);
    for (int i = 0; i < 40; ++i) {
        controls.wheel(-1, cursor);
        view.runFrameUpdates(0.016);
    }
    EXPECT_DOUBLE_EQ(c.zoom, 50);
}

TEST_F(CloseUpTest, HoldingWMovesPointOneEightThenPointTwoAndCoastsToAStop) {
    frame();
    const glm::dvec3 start = position();
    press(SDLK_w);
    frame();
    // The first frame covers 0.18 and the next reaches the full 0.2. The start is measured after
    // one idle frame, so the camera has settled.
    EXPECT_NEAR(glm::length(position() - start), 0.18, 1e-4);
    glm::dvec3 last = position();
    frame();
    EXPECT_NEAR(glm::length(position() - last), 0.2, 1e-4);
    // Forward is the view direction without its vertical part.
    const glm::dvec3 step = glm::normalize(position() - last);
    EXPECT_NEAR(step.y, 0, 1e-6);
    EXPECT_NEAR(step.x, std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(step.z, -std::sqrt(0.5), 1e-4);
    release(SDLK_w);
    frame();
    // Once the key is up the speed drops to nine tenths each frame: 0.2, 0.18, 0.162.
    EXPECT_NEAR(glm::length(controls->velocity()), 0.18, 1e-9);
    frame();
    EXPECT_NEAR(glm::length(controls->velocity()), 0.162, 1e-9);
    for (int i = 0; i < 60; ++i) frame();
    // Decay alone would leave about 0.0003 after 62 frames. The exact zero shows that a small
    // enough speed is cut to nothing, so the camera does not creep on.
    EXPECT_EQ(controls->velocity(), glm::dvec3(0));
}

TEST_F(CloseUpTest, TwentyFiveFramesOfQReachTheTurnLimit) {
    press(SDLK_q);
    for (int i = 0; i < 24; ++i) frame();
    // Checked one frame short of the limit, so that reaching it too early fails as well.
    EXPECT_LT(controls->rotationSpeed(), 0.025);
    frame();
    EXPECT_NEAR(controls->rotationSpeed(), 0.025, 1e-12);
    // The opposite key does not brake a turn at full speed.
    press(SDLK_e);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_NEAR(controls->rotationSpeed(), 0.025, 1e-9);
    release(SDLK_q);
    release(SDLK_e);
    frame();
    // Turning coasts like moving does: 0.025 * 0.9 = 0.0225, and later a cut to exactly zero.
    EXPECT_NEAR(controls->rotationSpeed(), 0.0225, 1e-9);
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(controls->rotationSpeed(), 0);
}

TEST_F(CloseUpTest, TurningKeepsTheDistanceToTheFocusPoint) {
    frame();
    // Read after a frame has published the focus point, as this is the pivot the turn has to keep
    // its distance from.
    const glm::dvec3 focus = CameraFocus::position();
    const double before = glm::length(position() - focus);
    press(SDLK_q);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(glm::length(position() - focus), before, 1e-2);
}

TEST_F(CloseUpTest, ShiftedWIsAnotherKeyAndAMismatchedKeyUpKeepsTheKeyHeld) {
    frame();
    const glm::dvec3 start = position();
    press(SDLK_w, KMOD_LSHIFT);
    frame();
    // Shift makes the key value "W", which is not the bound "w", so nothing moves.
    EXPECT_EQ(position(), start);
    press(SDLK_w);
    release(SDLK_w, KMOD_LSHIFT);  // arrives as "W"
    EXPECT_TRUE(controls->keys().held("w"));
    // The mismatched release left "w" held, and no further key-up needs to come. Losing focus
    // clears held keys, so the camera cannot run on by itself.
    view.handleEvent(viewtest::focusLost());
    EXPECT_FALSE(controls->keys().held("w"));
}

TEST_F(CloseUpTest, OpeningTheMenuReleasesHeldKeysAndKeysAreIgnoredThere) {
    press(SDLK_d);
    frame();
    // Entering the menu drops held keys immediately, without a frame in between.
    state::stores().menu.setInMainMenu(true);
    EXPECT_FALSE(controls->keys().held("d"));
    press(SDLK_a);
    EXPECT_FALSE(controls->keys().held("a"));
}

TEST_F(CloseUpTest, WheelStepsOfFourPointEightStopOneStepPastTheBounds) {
    std::vector<double> seen;
    for (int i = 0; i < 20; ++i) {
        view.handleEvent(viewtest::wheel(1));  // away from the user
        seen.push_back(camera->camera().zoom);
        EXPECT_DOUBLE_EQ(CameraZoom::zoom(), camera->camera().zoom);
    }
    EXPECT_NEAR(seen[0], 84.8, 1e-9);
    EXPECT_NEAR(seen[1], 89.6, 1e-9);
    // The limit is tested before a step, not after. Sixteen steps give 80 + 16 * 4.8 = 156.8,
    // still inside, so one more full step goes to 161.6 and later notches are refused.
    EXPECT_NEAR(seen[15], 156.8, 1e-9);
    EXPECT_NEAR(seen[16], 161.6, 1e-9);
    EXPECT_NEAR(seen[19], 161.6, 1e-9);
    for (int i = 0; i < 40; ++i) view.handleEvent(viewtest::wheel(-1));
    // From 161.6 it takes 29 steps of 4.8 to reach 22.4, again one step past the bound; the other
    // eleven notches do nothing.
    EXPECT_NEAR(camera->camera().zoom, 22.4, 1e-9);
    EXPECT_DOUBLE_EQ(CameraZoom::zoom(), camera->camera().zoom);
}

TEST_F(CloseUpTest, KeyboardZoomLeavesThePublishedZoomAlone) {
    press(SDLK_EQUALS, KMOD_LSHIFT);  // "+"
    for (int i = 0; i < 5; ++i) frame();
    // Five frames at 0.8 each.
    EXPECT_NEAR(camera->camera().zoom, 84, 1e-9);
    EXPECT_DOUBLE_EQ(CameraZoom::zoom(), 80);
    view.handleEvent(viewtest::wheel(1));
    // The wheel starts from the camera's own zoom, not the published one: 84 + 4.8 = 88.8. From
    // then on the two agree again.
    EXPECT_NEAR(CameraZoom::zoom(), 88.8, 1e-9);
}

TEST_F(CloseUpTest, RestoresTheStartingViewAndZoomOnR) {
    frame();
    const glm::vec3 pos = camera->camera().position, rot = camera->camera().rotation;
    view.handleEvent(viewtest::button(true, SDL_BUTTON_RIGHT, 100, 100));
    view.handleEvent(viewtest::motion(140, 120));
    view.handleEvent(viewtest::wheel(1));
    EXPECT_NE(camera->camera().position, pos);
    // The drag is still open when R is pressed. The key-down itself restores position, rotation
    // and zoom, with no frame needed.
    press(SDLK_r);
    EXPECT_EQ(camera->camera().position, pos);
    EXPECT_EQ(camera->camera().rotation, rot);
    EXPECT_DOUBLE_EQ(camera->camera().zoom, 80);
}

TEST_F(CloseUpTest, RightDragPansFiveHundredthsPerPixelAndOnlyAReleaseOnTheViewEndsIt) {
    frame();
    const glm::vec3 start = camera->camera().position;
    // The axes are taken before the drag, so the movement is measured in the view the user started
    // from.
    const glm::mat3 axes(camera->camera().worldMatrix());
    view.handleEvent(viewtest::button(true, SDL_BUTTON_RIGHT, 100, 100));
    view.handleEvent(viewtest::motion(120, 90));
    const glm::vec3 moved = camera->camera().position - start;
    // The camera moves against the cursor, so the scene follows it: 20 px right gives -1.0 along
    // the right axis, and 10 px up gives -0.5 along the up axis.
    EXPECT_NEAR(glm::dot(moved, glm::normalize(axes[0])), -1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(moved, glm::normalize(axes[1])), -0.5f, 1e-4f);
    view.handleEvent(viewtest::button(false, SDL_BUTTON_RIGHT, 5000, 100));  // outside the view
    EXPECT_TRUE(controls->dragging());
    view.handleEvent(viewtest::button(false, SDL_BUTTON_RIGHT, 130, 90));
    EXPECT_FALSE(controls->dragging());
}

TEST(KeyValueTest, LettersFollowShiftAndCapsLockAndTheKeypadFollowsNumLock) {
    struct Case { SDL_Keycode sym; Uint16 mod; const char* value; };
    // Shift and Caps Lock cancel each other for letters. With Num Lock on the keypad gives digits,
    // even under Shift; without it the same keys give "Home" and "Delete".
    const Case cases[] = {{SDLK_w, KMOD_NONE, "w"}, {SDLK_w, KMOD_LSHIFT, "W"}, {SDLK_w, KMOD_CAPS, "W"},
                          {SDLK_w, KMOD_CAPS | KMOD_RSHIFT, "w"}, {SDLK_EQUALS, KMOD_LSHIFT, "+"},
                          {SDLK_KP_PLUS, KMOD_NONE, "+"}, {SDLK_MINUS, KMOD_NONE, "-"}, {SDLK_ESCAPE, KMOD_NONE, "Escape"},
                          {SDLK_KP_7, KMOD_NUM, "7"}, {SDLK_KP_0, KMOD_NUM | KMOD_LSHIFT, "0"}, {SDLK_KP_7, KMOD_NONE, "Home"},
                          {SDLK_KP_PERIOD, KMOD_NONE, "Delete"}, {SDLK_KP_ENTER, KMOD_NUM, "Enter"}};
    for (const auto& c : cases) {
        SDL_Keysym k{};
        k.sym = c.sym;
        k.mod = c.mod;
        EXPECT_EQ(keyValue(k), c.value);
    }
}

TEST(KeyBindingsTest, PressKeysRunTheirActionOnEveryKeyDownAndAreNeverHeld) {
    testsupport::resetProcessState();
    state::stores().menu.setInMainMenu(false);
    core::Signal<const SDL_Event&> events;
    int presses = 0;
    // A binding with an action runs it on key-down; one with an empty action is tracked as held.
    // The final flag says whether the keys also work in the main menu.
    KeyBindings keys(events, {{{"r", [&] { ++presses; }}, {"w", {}}}, false});
    events.emit(key(true, SDLK_r));
    events.emit(key(true, SDLK_r));  // a repeat
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(keys.held("r"));
    events.emit(key(true, SDLK_x));
    EXPECT_FALSE(keys.held("x"));
    // Allowed in the main menu only when asked.
    state::stores().menu.setInMainMenu(true);
    // Both bindings listen to the same signal, so a single key-down shows the difference the flag
    // makes.
    KeyBindings menuKeys(events, {{{"w", {}}}, true});
    events.emit(key(true, SDLK_w));
    EXPECT_TRUE(menuKeys.held("w"));
    EXPECT_FALSE(keys.held("w"));
}
