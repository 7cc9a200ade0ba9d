/*
 * Draws the opening screen and turns the player's first input into the start of the game. The
 * background and the text are separate calls, and the gradient goes first because the text lies
 * over it. Dismissing starts the fade that draw reads each frame, and a timer then sets
 * `initialized` in the stores, which other stages read to decide whether they show.
 */
#include "src/stages/SplashStage.hpp"

#include "engine/render/passes/ScreenGradient.hpp"
#include "engine/ui/Draw.hpp"
#include "engine/ui/Overlay.hpp"
#include "engine/ui/TextBlock.hpp"
#include "engine/ui/Widgets.hpp"
#include "state/Stores.hpp"

namespace game {
namespace {

// The sentence is cut around the word "any", which draw passes as a run of its own; the spaces at
// the cut keep the words apart.
constexpr const char* kNotice =
    "A very small percentage of individuals may experience epileptic seizures or blackouts when exposed to certain "
    "light patterns or flashing lights. Exposure to certain patterns or backgrounds on a computer screen, or while "
    "playing video games, may trigger epileptic seizures or blackouts in these individuals. These conditions may "
    "trigger previously undetected epileptic symptoms or seizures in persons who have no history of prior seizures "
    "or epilepsy. If you, or anyone in your family, have an epileptic condition or have had seizures of any kind, "
    "consult your physician before playing. The developer(s) assume no responsibility for ";
constexpr const char* kNoticeEnd = " health problems that may arise from playing the game.";

// First and last keyframes are equal, so the pulse repeats without a jump. Halfway, at 500 ms, the
// block is fully opaque and 1.1 times its size.
constexpr ui::Keyframe kPulseOpacity[] = {{0, 0.8f}, {0.5f, 1.0f}, {1, 0.8f}};
constexpr ui::Keyframe kPulseScale[] = {{0, 1.0f}, {0.5f, 1.1f}, {1, 1.0f}};
constexpr double kPulsePeriodMs = 1000;

glm::vec4 rgba(std::uint32_t rgb) {
    const ImVec4 c = ui::hex(rgb);
    return {c.x, c.y, c.z, c.w};
}

} // namespace

// Defined here, where ScreenGradient is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
SplashStage::SplashStage() = default;
SplashStage::~SplashStage() = default;

void SplashStage::drawBackground() {
    if (!gradient_) gradient_ = std::make_unique<render::ScreenGradient>();
    gradient_->draw(rgba(kTopColour), rgba(kBottomColour));
}

void SplashStage::dismiss() {
    // Only the first call starts the fade, while the timer below counts from the latest. Presses
    // at 0 and 400 ms fade from 0 but initialize at 1400.
    if (!fadingOut_) fade_.setTarget(0, ui::nowMs());
    fadingOut_ = true;
    timer_ = core::EventLoop::current().setTimeout(kDismissMs, [] { state::stores().init.setInitialized(true); });
}

float SplashStage::pulseOpacity(double nowMs) { return ui::keyframes(kPulseOpacity, kPulsePeriodMs, nowMs); }
float SplashStage::pulseScale(double nowMs) { return ui::keyframes(kPulseScale, kPulsePeriodMs, nowMs); }

void SplashStage::draw(const ui::Rect& window) {
    ui::Overlay& overlay = ui::Overlay::current();
    const double now = ui::nowMs();
    ui::beginLayer("##splash", window);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    {
        ui::OpacityScope fade(fadeOpacity(now));
        // The call block pulses in opacity and size about its centre.
        {
            const float scale = pulseScale(now);
            ui::OpacityScope pulse(pulseOpacity(now));
            const ui::TextStyle line{.size = 16 * scale, .lineHeight = 24 * scale, .colour = ui::hex(0xffffff),
                                     .align = ui::Align::Centre};
            const ui::TextStyle heading{.size = 32 * scale, .lineHeight = 24 * scale, .colour = ui::hex(0xffffff),
                                        .align = ui::Align::Centre};
            const ui::TextBlock press(overlay.font(16 * scale), line, "Press Any Key", 0);
            const ui::TextBlock to(overlay.font(16 * scale), line, "to", 0);
            const ui::TextBlock enter(overlay.font(32 * scale), heading, "ENTER ROME", 0);
            const float margin = 16 * scale;
            // The last margin has nothing under it, so the words sit slightly above the middle. At
            // scale 1 with one line each, h is 24 + 24 + 16 + 24 + 16 = 104, and the visible text
            // ends 16 above the block's end.
            const float h = press.height() + to.height() + margin + enter.height() + margin;
            const float cx = window.x + window.w / 2;
            float y = window.y + (window.h - h) / 2;
            press.draw(dl, cx - press.width() / 2, y);
            y += press.height();
            to.draw(dl, cx - to.width() / 2, y);
            y += to.height() + margin;
            enter.draw(dl, cx - enter.width() / 2, y);
        }
        // The notice: 80 % of the width, its bottom 8 % of the height above the window's bottom.
        ui::OpacityScope notice(0.8f);
        const ui::TextStyle text{.size = 16, .lineHeight = 24, .colour = ui::hex(0xffffff), .align = ui::Align::Centre};
        const float w = window.w * 0.8f;
        const ui::TextBlock body(overlay.font(16), text, {{kNotice}, {"any", true}, {kNoticeEnd}}, w);
        const std::string creditText = std::string("This game was made by ") + kMaker;
        const ui::TextBlock credit(overlay.font(16), text, creditText, w);
        const float x = window.x + (window.w - w) / 2;
        // Both texts are placed upwards from this edge, so extra wrapped lines grow towards the
        // call and not off the window. A 1000 x 600 window at the origin gives w = 800, x = 100
        // and bottom = 552.
        const float bottom = window.bottom() - window.h * 0.08f;
        credit.draw(dl, x, bottom - credit.height(), w);
        body.draw(dl, x, bottom - credit.height() - body.height(), w);
    }
    ui::endLayer();
}

} // namespace game
