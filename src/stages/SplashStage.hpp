#pragma once
// The first screen: "Press Any Key" / "to" / "ENTER ROME" pulsing over a dark red gradient, with the
// health notice and the credit line below. Any key or primary click fades it out and (re)starts a
// 1000 ms timer; when that fires the game is `initialized` and the splash goes away. A key held down
// keeps restarting the timer, so the splash stays until 1000 ms after its last repeat.
#include "engine/core/EventLoop.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/Transition.hpp"

#include <cstdint>
#include <memory>

namespace render {
class ScreenGradient;
}

namespace game {

class SplashStage {
public:
    static constexpr double kDismissMs = 1000;
    static constexpr const char* kMaker = "the Vellorian team";

    // The background ramps from the top colour at the window's top edge to the bottom one.
    static constexpr std::uint32_t kTopColour = 0x000000, kBottomColour = 0x1e0000;

    SplashStage();
    ~SplashStage();

    // A key press or a click of the primary button.
    void dismiss();
    bool fadingOut() const { return fadingOut_; }
    bool timerPending() const { return timer_.active(); }

    // Opacity of the fade box, and the pulsing call block's opacity and scale, at `nowMs`.
    float fadeOpacity(double nowMs) const { return fade_.value(nowMs); }
    static float pulseOpacity(double nowMs);
    static float pulseScale(double nowMs);

    // Paints the opaque background gradient over the bound framebuffer's whole viewport. It takes
    // the place of the window's clear: every pixel is written once, without blending. Needs a
    // current GL context (its program is made on first use).
    void drawBackground();
    // The interface over the background: the call, the notice and the credit (the pointer is hidden
    // over `window`).
    void draw(const ui::Rect& window);

private:
    bool fadingOut_ = false;
    ui::Transition fade_{1.0f, 1000, ui::kEase};
    core::Timer timer_;
    std::unique_ptr<render::ScreenGradient> gradient_;
};

} // namespace game
