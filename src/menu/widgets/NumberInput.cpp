/*
 * Keeps the typed text as the field's state and turns it into a number when it has to be reported.
 * draw passes edits to type, which starts the delayed report, and loss of focus to blur, which
 * reports at once. Values from the owner come in through setValue, and textReplaced_ tells the
 * next draw that the text was changed from outside the field.
 */
#include "src/menu/widgets/NumberInput.hpp"

#include "engine/ui/Overlay.hpp"
#include "engine/ui/TextBlock.hpp"
#include "engine/ui/Widgets.hpp"
#include "src/menu/widgets/MenuStyle.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game {
namespace {
constexpr float kPadding = 0.5f * menu::kRem;
constexpr float kGap = menu::kRem;
} // namespace

NumberInput::NumberInput(NumberInputDesc desc) : desc_(std::move(desc)) {
    text_ = menu::shortNumber(desc_.value);
    lastParam_ = desc_.value;
}

// Strips blanks and one leading plus, which from_chars would refuse, then requires the whole rest
// to be a number: " +2.5 " gives 2.5, "12abc" gives 0.
double NumberInput::parse(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return 0;
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number too large for a double, such as 1e999, becomes infinity so that blur can still
    // bring it down to the maximum.
    if (ec == std::errc::result_out_of_range) return s.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return 0;
    return v;
}

void NumberInput::setValue(double value) {
    // Checked against the last parameter rather than the text, so an owner that repeats an
    // unchanged value does not overwrite what is being typed.
    if (value == lastParam_) return;
    lastParam_ = value;
    const std::string t = menu::shortNumber(value);
    if (t != text_) {
        text_ = t;
        textReplaced_ = true;
    }
}

void NumberInput::type(std::string text) {
    text_ = std::move(text);
    timer_ = core::EventLoop::current().setTimeout(kDebounceMs, [this] {
        // The text is parsed when the timer fires, so the report carries the latest edit.
        if (desc_.onChange) desc_.onChange(parse(text_));
    });
}

void NumberInput::blur() {
    // A report still waiting for its 128 ms would land after this one and undo the clamping.
    timer_.cancel();
    // With a maximum of 100, a typed 250 is shown and reported as 100.
    double v = parse(text_);
    if (desc_.min) v = std::max(v, *desc_.min);
    if (desc_.max) v = std::min(v, *desc_.max);
    text_ = menu::shortNumber(v);
    textReplaced_ = true;
    if (desc_.onChange) desc_.onChange(v);
}

// 16 + 2 * 8 + 4 = 36 pixels.
float NumberInput::height() { return menu::smallStyle().size + 2 * kPadding + 4; }

void NumberInput::draw(const ui::Rect& r) {
    const ui::TextStyle style = menu::smallStyle();
    ImFont* font = ui::Overlay::current().font(style.size);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ui::TextBlock minText(font, style, desc_.min ? menu::shortNumber(*desc_.min) : "", 0);
    const ui::TextBlock maxText(font, style, desc_.max ? menu::shortNumber(*desc_.max) : "", 0);
    minText.draw(dl, r.x, r.y + (r.h - minText.height()) / 2);
    maxText.draw(dl, r.right() - maxText.width(), r.y + (r.h - maxText.height()) / 2);
    const float left = r.x + minText.width() + kGap;
    const ui::Rect field{left, r.y, std::max(1.0f, r.right() - maxText.width() - kGap - left), r.h};
    if (std::exchange(focusRequested_, false)) ui::focusNext();
    // The field edits a copy, so text_ still holds the old text for the comparison below.
    std::string edit = text_;
    const std::string id = "##" + desc_.id;
    const ui::NumberFieldResult result = ui::numberField(id.c_str(), field, &edit, kPadding, menu::controlStyle(),
                                                               std::exchange(textReplaced_, false));
    if (result.edited && edit != text_) type(edit);
    // Comes after type, so an edit made in the same frame as the loss of focus is in text_ when
    // blur clamps it, and its timer is cancelled.
    if (result.deactivated) blur();
}

} // namespace game
