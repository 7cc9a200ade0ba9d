// The splash's background drawn off-screen in one untextured, unblended pass: the same pixels the
// interface layer's gradient gave, and the splash's own ramp from #000000 to #1e0000.
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/passes/ScreenGradient.hpp"
#include "engine/ui/Draw.hpp"
#include "engine/ui/Overlay.hpp"
#include "engine/ui/Widgets.hpp"
#include "src/stages/SplashStage.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// As tall as the game's window, so the ramp's steps are as wide as on screen; narrow to stay quick.
constexpr int kWidth = 8, kHeight = 720;

int channel(std::uint32_t rgb, int c) { return int((rgb >> (16 - 8 * c)) & 0xff); }
glm::vec4 rgba(std::uint32_t rgb) {
    return {channel(rgb, 0) / 255.0f, channel(rgb, 1) / 255.0f, channel(rgb, 2) / 255.0f, 1};
}

class SplashBackgroundGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = std::make_unique<render::HeadlessContext>(kWidth, kHeight, 0); }
    static void TearDownTestSuite() { context.reset(); }

    // Fills the screen with a colour no gradient here gives, so an unpainted pixel shows.
    static void clearToMarker() {
        context->bindScreen();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The colour the ramp has at the centre of `row`: the two ends interpolated in stored values.
    static float expected(std::uint32_t top, std::uint32_t bottom, int c, int row) {
        const float t = (float(row) + 0.5f) / float(kHeight);
        return float(channel(top, c)) + (float(channel(bottom, c)) - float(channel(top, c))) * t;
    }

    static inline std::unique_ptr<render::HeadlessContext> context;
};

struct Ramp {
    std::uint32_t top, bottom;
};

TEST_F(SplashBackgroundGLTest, MatchesTheInterfaceGradientAndTheLinearRamp) {
    ui::Overlay overlay{ui::OverlayDesc{.headlessWidth = kWidth, .headlessHeight = kHeight, .headlessDraws = true}};
    render::ScreenGradient gradient;
    for (const Ramp ramp : {Ramp{0x000000, 0x1e0000}, Ramp{0xffffff, 0x000000}, Ramp{0x204060, 0xc08010}}) {
        SCOPED_TRACE(testing::Message() << std::hex << ramp.top << " to " << ramp.bottom);
        clearToMarker();
        overlay.beginFrame();
        ui::beginLayer("##gradient", {0, 0, kWidth, kHeight});
        ui::verticalGradient(ImGui::GetWindowDrawList(), {0, 0, kWidth, kHeight}, ui::hex(ramp.top),
                             ui::hex(ramp.bottom));
        ui::endLayer();
        overlay.endFrame();
        const render::Image interface = context->read();

        clearToMarker();
        gradient.draw(rgba(ramp.top), rgba(ramp.bottom));
        const render::Image pass = context->read();

        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int ours = pass.at(x, y, c);
                    ASSERT_LE(std::abs(ours - interface.at(x, y, c)), 1) << "pixel " << x << "," << y << " channel " << c;
                    ASSERT_LE(std::fabs(float(ours) - expected(ramp.top, ramp.bottom, c, y)), 1.0f)
                        << "pixel " << x << "," << y << " channel " << c;
                }
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(pass.at(x, 0, 0), channel(ramp.top, 0));
            EXPECT_EQ(pass.at(x, kHeight - 1, 2), channel(ramp.bottom, 2));
            EXPECT_EQ(pass.at(x, kHeight / 2, 3), 255) << "opaque";
        }
    }
}

// Whatever the pass before left on (blending, a depth test that would reject everything, a
// scissor), the background paints every pixel, and that state is back on afterwards.
TEST_F(SplashBackgroundGLTest, PaintsEveryPixelWhateverTheStateBefore) {
    render::ScreenGradient gradient;
    clearToMarker();
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    gradient.draw(rgba(0xffffff), rgba(0xffffff));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LESS);
    glClearDepth(1);
    const render::Image img = context->read();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(img.at(x, y, 0), 255) << x << "," << y;  // the marker has no red
}

// The ramp is kept between frames: a smaller viewport, placed off the corner, gets the whole ramp
// of its own height and nothing outside it changes; the full viewport afterwards is whole again.
TEST_F(SplashBackgroundGLTest, FollowsTheViewportItIsDrawnIn) {
    render::ScreenGradient gradient;
    clearToMarker();
    gradient.draw(rgba(0xffffff), rgba(0x000000));
    clearToMarker();
    constexpr int x0 = 2, y0 = 100, w = 4, h = 200;  // GL's y: rows from the bottom
    glViewport(x0, y0, w, h);
    gradient.draw(rgba(0xffffff), rgba(0x000000));
    glViewport(0, 0, kWidth, kHeight);
    const render::Image part = context->read();  // rows from the top
    const int top = kHeight - (y0 + h);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= x0 && x < x0 + w && y >= top && y < top + h;
            if (!inside) {
                ASSERT_EQ(part.at(x, y, 1), 255) << "marker kept at " << x << "," << y;
                continue;
            }
            const float t = (float(y - top) + 0.5f) / float(h);
            ASSERT_NEAR(part.at(x, y, 0), 255.0f * (1 - t), 1.0f) << x << "," << y;
            ASSERT_EQ(part.at(x, y, 0), part.at(x, y, 1)) << "no marker left at " << x << "," << y;
        }
    gradient.draw(rgba(0xffffff), rgba(0x000000));
    const render::Image whole = context->read();
    for (int y = 0; y < kHeight; ++y)
        ASSERT_NEAR(whole.at(0, y, 0), expected(0xffffff, 0x000000, 0, y), 1.0f) << "row " << y;
}

// The splash's own background: black along the top, #1e0000 along the bottom.
TEST_F(SplashBackgroundGLTest, SplashRampsFromBlackToDarkRed) {
    game::SplashStage splash;
    clearToMarker();
    splash.drawBackground();
    const render::Image img = context->read();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(img.at(0, 0, c), 0) << c;
        EXPECT_EQ(img.at(kWidth - 1, kHeight - 1, c), channel(0x1e0000, c)) << c;
        EXPECT_NEAR(img.at(kWidth / 2, kHeight / 2, c), expected(0x000000, 0x1e0000, c, kHeight / 2), 1) << c;
    }
}

} // namespace
