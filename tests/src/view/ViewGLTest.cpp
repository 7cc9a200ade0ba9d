// The view as a player sees it, drawn off-screen on the software renderer.
#include "ViewFixture.hpp"

#include "engine/core/Clock.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/clock/ClockUpdater.hpp"
#include "src/clock/GameClock.hpp"
#include "src/loading/CanvasLoading.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/TextureUploads.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace game;

namespace {

class ViewGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = std::make_unique<render::HeadlessContext>(320, 240); }
    static void TearDownTestSuite() { context.reset(); }
    void SetUp() override {
        testsupport::resetProcessState();
        context->resize(320, 240);
    }
    render::Image frame(SceneView& view, int w = 320, int h = 240) {
        context->bindScreen();
        glClearColorBlack();
        view.frame(1.0 / 60, {w, h, 1});
        return context->read();
    }
    static void glClearColorBlack();
    static int brightness(const render::Image& img, int x, int y) { return img.at(x, y, 0) + img.at(x, y, 1) + img.at(x, y, 2); }
    // Over the colour channels: the window shows colour only (alpha differs between an image drawn
    // straight to the screen and one laid over the stage's box).
    static long difference(const render::Image& a, const render::Image& b) {
        long d = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i)
            if (i % 4 != 3) d += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        return d;
    }
    static inline std::unique_ptr<render::HeadlessContext> context;
};

} // namespace

#include <epoxy/gl.h>
void ViewGLTest::glClearColorBlack() {
    // The stage's box behind the view is black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST_F(ViewGLTest, LoadingSceneShowsALitWhiteCubeThatTurns) {
    for (bool smaa : {false, true}) {
        state::stores().settings.setSmaa(smaa);
        SceneView view;
        CanvasLoading loading(view);
        const render::Image first = frame(view);
        EXPECT_GT(brightness(first, 160, 120), 3 * 120) << "a lit cube at the centre, smaa " << smaa;
        EXPECT_EQ(brightness(first, 5, 5), 0) << "the black box shows through around it";
        EXPECT_EQ(brightness(first, 315, 235), 0);
        const render::Image second = frame(view);
        EXPECT_GT(difference(first, second), 1000) << "the cube turned";
        EXPECT_NEAR(loading.cube().rotation.x, 0.12f, 1e-6f);
        if (smaa) {
            ASSERT_NE(view.postChain(), nullptr);
            EXPECT_EQ(view.postChain()->sceneSamples(), 0) << "SMAA stands in for multisampling";
        }
    }
}

// While it stands in, the loading scene is all the view draws: a campaign's red sun and box added
// meanwhile neither show nor light the cube (no new shader for the cube either), and once the
// loading scene goes, the campaign's scene is drawn.
TEST_F(ViewGLTest, LoadingSceneStandsInForTheViewsOwnScene) {
    state::stores().settings.setSmaa(false);
    SceneView bare;
    CanvasLoading bareLoading(bare);
    frame(bare);
    const render::Image alone = frame(bare);  // the cube turns a step a frame: two, as below

    SceneView view;
    auto loading = std::make_unique<CanvasLoading>(view);
    frame(view);
    const std::uint32_t programs = view.renderer()->stats().programs;
    auto sun = std::make_shared<render::DirectionalLight>();
    sun->color = {1, 0, 0};
    sun->intensity = 5;
    sun->position = {10, 10, -10};
    view.scene().add(sun);
    auto box = std::make_shared<render::Mesh>(render::makeBox(2, 2, 2), std::make_shared<render::BasicMaterial>());
    box->position = {0, 0, 0};
    view.scene().add(box);
    const render::Image loadingShown = frame(view);
    EXPECT_EQ(difference(alone, loadingShown), 0) << "the cube alone, lit as ever";
    EXPECT_EQ(view.renderer()->stats().programs, programs);

    loading.reset();
    const render::Image campaign = frame(view);
    EXPECT_EQ(campaign.at(160, 120, 0), 232) << "the campaign's own box, in the view's camera";
    EXPECT_GT(difference(alone, campaign), 1000);
}

TEST_F(ViewGLTest, NeverViewKeepsItsLastImage) {
    state::stores().settings.setSmaa(false);
    SceneView view;
    CanvasLoading loading(view);
    const render::Image drawn = frame(view);
    view.setFrameloop(FrameLoop::Never);
    const std::uint64_t redraws = view.redraws();
    const render::Image a = frame(view);
    const render::Image b = frame(view);
    EXPECT_EQ(view.redraws(), redraws);
    EXPECT_EQ(difference(drawn, a), 0);
    EXPECT_EQ(difference(a, b), 0);
    EXPECT_NEAR(loading.cube().rotation.x, 0.06f, 1e-6f) << "the cube stands still";
    // A "demand" view redraws only when asked.
    view.setFrameloop(FrameLoop::Demand);
    frame(view);
    const std::uint64_t afterSwitch = view.redraws();
    frame(view);
    EXPECT_EQ(view.redraws(), afterSwitch);
    view.invalidate();
    frame(view);
    EXPECT_EQ(view.redraws(), afterSwitch + 1);
}

TEST_F(ViewGLTest, HalfResolutionDrawsFewerPixelsAndStillFillsTheWindow) {
    context->resize(1920, 1080);
    state::stores().settings.setSmaa(false);
    state::stores().settings.setDebug(false);
    state::stores().settings.setRenderResolution(0.5);
    SceneView view;
    auto floor = std::make_shared<render::Mesh>(render::makePlane(4000, 4000), std::make_shared<render::BasicMaterial>());
    view.scene().add(floor);  // faces the default camera at (0, 0, 5)
    const render::Image img = frame(view, 1920, 1080);
    EXPECT_EQ(view.bufferSize(), glm::ivec2(960, 540));
    for (auto [x, y] : {std::pair{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}, {960, 540}})
        EXPECT_EQ(img.at(x, y, 0), 232) << x << "," << y;
}

TEST_F(ViewGLTest, SlowFramesDrawFewerPixelsThatStillFillTheWindowAndFittingOnesChangeNothing) {
    if (!adaptiveResolutionAllowed(std::getenv("VELLORIAN_ADAPTIVE_RESOLUTION")))
        GTEST_SKIP() << "adaptive resolution is turned off in this environment";
    context->resize(640, 360);
    state::stores().settings.setSmaa(false);
    state::stores().settings.setDebug(false);
    core::ManualClock clock;
    // A display frame of `ms`, `busyMs` of it spent working, as the host times it at 60 Hz.
    auto timed = [&](SceneView& view, double ms, double busyMs) {
        context->bindScreen();
        glClearColorBlack();
        clock.advance(ms);
        view.frame(core::FrameTiming{.deltaSeconds = ms / 1000, .busySeconds = busyMs / 1000,
                                     .periodSeconds = 1.0 / 60, .startMs = clock.nowMs()},
                   {640, 360, 1});
        return context->read();
    };
    auto withFloor = [](SceneView& view) {
        view.scene().add(std::make_shared<render::Mesh>(render::makePlane(4000, 4000),
                                                        std::make_shared<render::BasicMaterial>()));
    };
    SceneView untimed, fitting, slow;
    withFloor(untimed);
    withFloor(fitting);
    withFloor(slow);
    const render::Image before = frame(untimed, 640, 360);
    render::Image fit;
    for (int i = 0; i < 60; ++i) fit = timed(fitting, 1000.0 / 60, 8);
    EXPECT_EQ(fitting.resolutionScale(), 1.0);
    EXPECT_EQ(fitting.bufferSize(), glm::ivec2(640, 360));
    EXPECT_EQ(difference(before, fit), 0) << "frames that fit leave the picture as it was";

    render::Image scaled;
    for (int i = 0; i < 20; ++i) scaled = timed(slow, 90, 90);
    EXPECT_EQ(slow.resolutionScale(), 0.5);
    EXPECT_EQ(slow.bufferSize(), glm::ivec2(320, 180));
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 359}, {639, 359}, {320, 180}})
        EXPECT_EQ(scaled.at(x, y, 0), 232) << x << "," << y;
}

// Ten seconds in the menu at x768 must not reach the game clock: the stopped view's frames are not
// handed to the first update after the restart.
TEST_F(ViewGLTest, ClockStandsStillAcrossAMenuVisit) {
    state::stores().settings.setSmaa(false);
    state::stores().time.setTimeMultiplier(768);
    GameClock::configurate(50400, 24, 60, 60, 1);
    SceneView view;
    CanvasLoading loading(view);
    ClockUpdater clock;
    std::vector<double> deltas;
    auto tick = view.onUpdate([&](double dt) {
        deltas.push_back(dt);
        clock.update(dt, view.frameloop() == FrameLoop::Never);
    });
    const double frame = 1.0 / 60;
    for (int i = 0; i < 3; ++i) this->frame(view);
    const double before = GameClock::time();
    view.setFrameloop(FrameLoop::Never);  // the menu is shown over the game
    for (int i = 0; i < 600; ++i) this->frame(view);
    EXPECT_DOUBLE_EQ(GameClock::time(), before) << "nothing runs while stopped";
    view.setFrameloop(FrameLoop::Always);
    deltas.clear();
    this->frame(view);
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_DOUBLE_EQ(deltas[0], frame) << "the first delta counts from the restart";
    EXPECT_NEAR(GameClock::time() - before, frame * 768, 1e-6) << "a frame's worth of game time, not two hours";
}

// A unit waiting for its textures stays not ready while the view sends them, frame by frame, one
// texture after the other; the loading cube keeps drawing meanwhile.
TEST_F(ViewGLTest, TextureUploadsAreDoneOnlyOnceTheViewSentEveryTexture) {
    SceneView view;
    CanvasLoading loading(view);
    std::vector<std::shared_ptr<render::Texture>> textures;
    TextureUploads uploads(view, [&] { return textures; });
    frame(view);
    EXPECT_FALSE(uploads.done()) << "nothing to send yet: the unit is not built";
    for (int side : {256, 128}) {
        render::TextureDesc d;
        d.width = d.height = side;
        d.rgba.assign(std::size_t(side * side * 4), 90);
        textures.push_back(std::make_shared<render::Texture>(d));
    }
    view.renderer()->settings().uploadTexelsPerFrame = 256 * 32;  // 32 rows of the first a frame
    int frames = 0;
    std::size_t turns = 0;
    while (!uploads.done() && frames < 200) {
        const float before = loading.cube().rotation.x;
        frame(view);
        turns += loading.cube().rotation.x != before;
        ++frames;
    }
    EXPECT_TRUE(uploads.done());
    EXPECT_GE(frames, 256 / 32 + 128 * 128 / (256 * 32)) << "each texture went up in bands";
    EXPECT_EQ(turns, std::size_t(frames)) << "the loading cube turned every frame";
    EXPECT_EQ(view.renderer()->uploadsPending(), 0u);
}

// What a unit can name before it is built goes up meanwhile; the unit is still not ready until
// it is built and every texture it then lists is there.
TEST_F(ViewGLTest, EarlyTexturesGoUpBeforeTheUnitIsBuilt) {
    SceneView view;
    auto texture = [](int side) {
        render::TextureDesc d;
        d.width = d.height = side;
        d.rgba.assign(std::size_t(side * side * 4), 90);
        return std::make_shared<render::Texture>(d);
    };
    const auto early = texture(128);
    std::vector<std::shared_ptr<render::Texture>> textures;
    TextureUploads uploads(view, [&] { return textures; }, [&] { return std::vector{early}; });
    frame(view);
    view.renderer()->settings().uploadTexelsPerFrame = 128 * 32;
    for (int f = 0; f < 20; ++f) frame(view);
    EXPECT_FALSE(uploads.done()) << "not built yet";
    EXPECT_EQ(view.renderer()->uploadsPending(), 0u) << "the early texture went up meanwhile";
    EXPECT_TRUE(view.renderer()->prepare(early)) << "and is complete";
    textures = {early, texture(64)};
    int frames = 0;
    while (!uploads.done() && frames < 100) {
        frame(view);
        ++frames;
    }
    EXPECT_TRUE(uploads.done());
}
