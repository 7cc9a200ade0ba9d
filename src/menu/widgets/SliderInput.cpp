/*
 * Turns drags and arrow keys into stepped values. Both go through move, which snaps the value,
 * shows it and restarts the delayed report. The owner's value enters through setValue, which
 * changes shown_ without reporting. draw runs the slider first and then handles focus and keys, so
 * a key press shows in the bar at the next draw.
 */
#include "src/menu/widgets/SliderInput.hpp"

#include "engine/ui/Overlay.hpp"
#include "engine/ui/TextBlock.hpp"
#include "engine/ui/Widgets.hpp"
#include "src/menu/widgets/MenuStyle.hpp"

#include <algorithm>
#include <cmath>

namespace game {
namespace {
constexpr float kBarHeight = 20;
constexpr float kRowGap = 4;
} // namespace

SliderInput::SliderInput(SliderInputDesc desc) : desc_(std::move(desc)) {
    shown_ = whole(desc_.value);
    lastParam_ = desc_.value;
}

// Steps of 1 or more show whole numbers; a finer step such as 0.25 keeps its fraction.
double SliderInput::whole(double v) const { return desc_.step >= 1 ? std::round(v) : v; }

// Steps count from min, not from zero: with min 0.25, max 2 and step 0.25, 1.3 lies 4.2 steps up,
// rounds to 4 and gives 1.25. A step of 0 leaves just the clamping. The limits must be in order
// for std::clamp.
double SliderInput::snap(double v) const {
    v = std::clamp(v, desc_.min, desc_.max);
    // The last step can overshoot: from 0 to 10 in steps of 4, 10 rounds to 12 and is cut back to
    // 10.
    if (desc_.step > 0) v = std::min(desc_.max, desc_.min + std::round((v - desc_.min) / desc_.step) * desc_.step);
    return whole(v);
}

void SliderInput::setValue(double value) {
    // While a drag waits to be reported the owner still passes its old value; ignoring it keeps
    // the slider from jumping back.
    if (value == lastParam_) return;
    lastParam_ = value;
    if (whole(value) != shown_) shown_ = whole(value);
}

void SliderInput::move(double raw) {
    shown_ = snap(raw);
    timer_ = core::EventLoop::current().setTimeout(kDebounceMs, [this] {
        if (desc_.onChange) desc_.onChange(shown_);
    });
}

void SliderInput::stepBy(int steps) {
    // Without a step, an arrow key moves by a hundredth of the range.
    const double step = desc_.step > 0 ? desc_.step : (desc_.max - desc_.min) / 100;
    move(shown_ + step * steps);
}

std::string SliderInput::shownText() const { return menu::shortNumber(shown_) + desc_.suffix; }

float SliderInput::height() { return menu::smallStyle().lineHeight + kRowGap + kBarHeight; }

void SliderInput::draw(const ui::Rect& r) {
    const ui::TextStyle style = menu::smallStyle();
    ImFont* font = ui::Overlay::current().font(style.size);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ui::TextBlock minText(font, style, menu::shortNumber(desc_.min), 0);
    const ui::TextBlock maxText(font, style, menu::shortNumber(desc_.max), 0);
    const ui::TextBlock valueText(font, style, shownText(), 0);
    minText.draw(dl, r.x, r.y);
    valueText.draw(dl, r.x + (r.w - valueText.width()) / 2, r.y);
    maxText.draw(dl, r.right() - maxText.width(), r.y);
    float v = static_cast<float>(shown_);
    const ui::Rect bar{r.x, r.y + style.lineHeight + kRowGap, r.w, kBarHeight};
    const std::string id = "##" + desc_.id;
    if (ui::slider(id.c_str(), bar, &v, static_cast<float>(desc_.min), static_cast<float>(desc_.max), menu::controlStyle())) {
        // Movement within the same step is dropped, so it does not put off the pending report.
        if (snap(v) != shown_) move(v);
    }
    // The item queries below refer to the last ImGui item submitted, so no other item may come
    // between the slider and this block.
    if (focused_) {
        // The click that gave the focus lands on the label; a later one elsewhere takes it away.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsItemHovered() && !ImGui::IsItemActive())
            focused_ = false;
        else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow)))
            stepBy(-1);
        else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow)))
            stepBy(1);
        // Tested again because a click elsewhere may just have cleared it.
        if (focused_) ImGui::GetWindowDrawList()->AddRect(ui::topLeft(bar), ui::bottomRight(bar), ui::packed(ui::hex(menu::kCrimson)), bar.h / 2, 0, 1.5f);
    }
}

} // namespace game
