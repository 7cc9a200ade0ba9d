// The Clock widget as a player sees it: drawn by ImGui's OpenGL back end off-screen.
#include "src/clock/GameClock.hpp"
#include "src/hud/Clock.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/ui/Overlay.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>

namespace game {
namespace {

constexpr int kW = 240, kH = 64;

// Renders the widget into an off-screen picture and measures the bright pixels in it. The context
// comes first, then the overlay, then the ImGui back end, and they are taken down in reverse.
struct ClockGL : ::testing::Test {
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    std::unique_ptr<render::HeadlessContext> context;
    std::unique_ptr<ui::Overlay> overlay;

    void SetUp() override {
        try {
            context = std::make_unique<render::HeadlessContext>(kW, kH, 1);
        } catch (const render::HeadlessError& e) {
            // A machine without OpenGL skips the test instead of failing it. TearDown still runs
            // after a skip, with the overlay never made.
            GTEST_SKIP() << "no OpenGL context: " << e.what();
        }
        overlay = std::make_unique<ui::Overlay>(ui::OverlayDesc{.headlessWidth = kW, .headlessHeight = kH});
        overlay->beginFrame();  // builds the fonts before the back end uploads them
        overlay->endFrame();
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
    }
    void TearDown() override {
        // The back end frees its OpenGL objects and its ImGui data here, so both contexts must
        // still be alive. The overlay is null after a skip, and then there is no back end to shut
        // down.
        if (overlay) ImGui_ImplOpenGL3_Shutdown();
        overlay.reset();
        context.reset();
    }

    render::Image draw(const Clock& widget) {
        ImGui_ImplOpenGL3_NewFrame();
        overlay->beginFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({float(kW), float(kH)});
        // Without background or decoration, the widget's own text is all that can leave bright
        // pixels.
        ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        widget.draw(ui::Rect{0, 0, widget.size().x, widget.size().y});
        ImGui::End();
        // The frame has to be finished before its draw data can be rendered below.
        overlay->endFrame();
        context->bindScreen();
        glClearBlack();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return context->read();
    }
    // Only declared here; the body follows further down, after the OpenGL header is included.
    static void glClearBlack();

    // Bright pixels, and the box around them.
    struct Ink {
        // The box starts inside out, so the first bright pixel sets all four sides. With no ink,
        // count stays 0 and the sides mean nothing.
        int count = 0, left = kW, right = -1, top = kH, bottom = -1;
    };
    static Ink ink(const render::Image& img) {
        Ink k;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y, 0) > 128 && img.at(x, y, 1) > 128 && img.at(x, y, 2) > 128) {
                    ++k.count;
                    k.left = std::min(k.left, x);
                    k.right = std::max(k.right, x);
                    k.top = std::min(k.top, y);
                    k.bottom = std::max(k.bottom, y);
                }
        return k;
    }
};

} // namespace
} // namespace game

#include <epoxy/gl.h>

namespace game {
namespace {

void ClockGL::glClearBlack() {
    // The background is opaque black, far below the brightness of 128 that counts as ink.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST_F(ClockGL, InvisibleBeforeItsFirstReadingThenWhiteTextInsideThePadding) {
    GameClock::configurate(50400, 24, 60, 60, 1);
    Clock widget;
    EXPECT_EQ(ink(draw(widget)).count, 0);
    clock.advance(100);
    loop.runDue();
    // Past the fade of 500 ms, so the text is fully white. The loop isn't run again, so the
    // reading stays the one taken at 100 ms.
    clock.advance(600);
    const auto img = draw(widget);
    render::writePng("clock_widget.png", img);
    const auto k = ink(img);
    // More than a few stray pixels are required, or the box checks below would say little.
    EXPECT_GT(k.count, 40);
    EXPECT_GE(k.left, 16);
    EXPECT_GE(k.top, 16);
    // The text is 16 high below a padding of 16; the extra 2 here and 1 on the right leave room
    // for smoothed glyph edges.
    EXPECT_LE(k.bottom, 16 + 16 + 2);
    EXPECT_LE(k.right, static_cast<int>(widget.size().x) - 16 + 1);
}

} // namespace
} // namespace game
