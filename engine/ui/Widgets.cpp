/*
 * Builds controls and layout helpers on ImGui items placed at explicit screen rectangles. A
 * control moves the cursor to its box, submits an item that collects the input, then draws its
 * look itself or through pushed styles. The layout helpers reserve space with Dummy items, which
 * move the cursor on and count towards the window's content size. Controls that draw text take
 * their font from Overlay::current(), so an Overlay must be alive when they run.
 */
#include "engine/ui/Widgets.hpp"

#include "engine/ui/Overlay.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

namespace ui {

void beginLayer(const char* id, const Rect& r, bool inputs) {
    ImGui::SetNextWindowPos(topLeft(r));
    ImGui::SetNextWindowSize(ImVec2(r.w, r.h));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollWithMouse |
                             ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (!inputs) flags |= ImGuiWindowFlags_NoInputs;
    ImGui::Begin(id, nullptr, flags);
    // Stacking follows the order the layers are begun in, whatever was clicked last.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

// Needed after every beginLayer(), which ignores Begin's result because ImGui wants End() whatever
// Begin returned.
void endLayer() { ImGui::End(); }

Rect reserve(float h, float w) {
    // Taken before the Dummy, which moves the cursor past the box.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    if (w <= 0) w = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    ImGui::Dummy(ImVec2(w, std::max(0.0f, h)));
    return {p.x, p.y, w, h};
}

// Only the height comes from the cursor; the horizontal extent is given. With x 100, w 300 and 20
// of padding on both sides, items start at 120 and are 260 wide.
Flow::Flow(float x, float w, const Edges& padding, float gap)
    : x_(x + padding.left), w_(std::max(1.0f, w - padding.left - padding.right)), padding_(padding), gap_(gap) {
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::SetCursorScreenPos(ImVec2(x_, y));
    if (padding_.top > 0) ImGui::Dummy(ImVec2(w_, padding_.top));
}

// Closes the column when the object goes out of scope: the bottom padding is reserved and the
// cursor returns to the outer left edge. A nested Flow must therefore be destroyed before its
// parent places another item.
Flow::~Flow() {
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::SetCursorScreenPos(ImVec2(x_, y));
    if (padding_.bottom > 0) ImGui::Dummy(ImVec2(w_, padding_.bottom));
    ImGui::SetCursorScreenPos(ImVec2(x_ - padding_.left, y + padding_.bottom));
}

void Flow::gapBefore() {
    float y = ImGui::GetCursorScreenPos().y;
    if (!first_ && gap_ > 0) {
        ImGui::SetCursorScreenPos(ImVec2(x_, y));
        ImGui::Dummy(ImVec2(w_, gap_));
        // Advanced by hand rather than read back, so the item spacing ImGui adds after the Dummy
        // does not widen the gap.
        y += gap_;
    }
    first_ = false;
    // ImGui starts each new line at the window's left edge; items of this column start at its own.
    ImGui::SetCursorScreenPos(ImVec2(x_, y));
}

Rect Flow::next(float h) {
    gapBefore();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(w_, std::max(0.0f, h)));
    return {p.x, p.y, w_, h};
}

// The height is returned as 0 because it is unknown until the inner Flow has run. Nothing is
// reserved here; the inner column moves the cursor down itself.
Rect Flow::nested() {
    gapBefore();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    return {p.x, p.y, w_, 0};
}

// The two colours stay pushed while the content is laid out, until endScrollBody() pops them, so
// the calls must be paired.
void beginScrollBody(const char* id, const Rect& r) {
    ImGui::SetCursorScreenPos(topLeft(r));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, ImVec4(0, 0, 0, 0));
    ImGui::BeginChild(id, ImVec2(r.w, r.h), false, ImGuiWindowFlags_NoNav);
}

void endScrollBody() {
    ImGui::EndChild();
    ImGui::PopStyleColor(2);
}

float HoverFade::update(bool hovered, double nowMs, bool forceHover) {
    // Safe to repeat every frame, as an unchanged target does not restart the fade. A value given
    // to setRest() is picked up here too, and eased towards rather than jumped to.
    fade_.setTarget(hovered || forceHover ? hover_ : rest_, nowMs);
    return fade_.value(nowMs);
}

// Measures with the same font and line height as button(), so a box of this size leaves exactly
// the text's room inside the padding: text 100 wide with 20 on both sides gives 140.
ImVec2 buttonSize(std::string_view label, const ButtonStyle& s) {
    ImFont* font = Overlay::current().font(s.fontSize);
    const TextBlock text(font, {.size = s.fontSize, .lineHeight = s.lineHeight}, label, 0);
    return {text.width() + s.padding.left + s.padding.right, s.lineHeight + s.padding.top + s.padding.bottom};
}

bool button(const char* id, const Rect& r, std::string_view label, const ButtonStyle& s, HoverFade& fade) {
    ImGui::SetCursorScreenPos(topLeft(r));
    // ImGui asserts on an invisible button with a zero side, hence the minimum of 1.
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, r.w), std::max(1.0f, r.h)));
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const float opacity = fade.update(hovered, nowMs());
    OpacityScope scope(opacity);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (s.background.w > 0) roundedBox(dl, r, s.background, s.radius);
    ImFont* font = Overlay::current().font(s.fontSize);
    std::initializer_list<TextSpan> spans{TextSpan{label, s.underline}};
    const TextBlock text(font, {.size = s.fontSize, .lineHeight = s.lineHeight, .colour = s.text}, spans, 0);
    const Rect inner = inset(r, s.padding);
    const Rect at = centred(inner, text.width(), text.height());
    text.draw(dl, at.x, at.y);
    return clicked;
}

bool slider(const char* id, const Rect& r, float* value, float min, float max, const ControlStyle& s) {
    ImGui::SetCursorScreenPos(topLeft(r));
    ImGui::PushItemWidth(r.w);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, s.track);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, s.track);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, s.track);
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, s.accent);
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, s.accent);
    // Rounding by half the height gives track and grab round ends, and the minimum grab size makes
    // the grab about as wide as the bar is high.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, r.h / 2);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, r.h / 2);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, r.h);
    // ImGui makes a slider as high as the font plus twice this padding: for a bar of 24 and a font
    // of 16 it is 4, and 16 + 8 fills the box. A bar lower than the font gets no padding and comes
    // out as high as the font.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, std::max(0.0f, (r.h - ImGui::GetFontSize()) / 2)));
    // The numbers are shown by the caller above the slider; the bar carries none.
    const bool changed = ImGui::SliderFloat(id, value, min, max, "", ImGuiSliderFlags_AlwaysClamp);
    // The active test keeps the hand while a drag has left the bar.
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(5);
    ImGui::PopItemWidth();
    return changed;
}

bool checkboxRow(const char* id, const Rect& r, bool* checked, std::string_view label, float gap,
                 const ControlStyle& s) {
    ImGui::SetCursorScreenPos(topLeft(r));
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, r.w), std::max(1.0f, r.h)));
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // Toggled before the drawing below, so the click shows in the same frame.
    if (clicked) *checked = !*checked;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Rounded to whole logical pixels: a font size of 16 gives 17.6, so a box of 18.
    const float box = std::round(s.fontSize * 1.1f);
    const Rect boxRect{r.x, r.y + (r.h - box) / 2, box, box};
    roundedBox(dl, boxRect, *checked ? s.accent : hex(0xffffff), 3);
    dl->AddRect(topLeft(boxRect), bottomRight(boxRect), packed(s.accent), 3, 0, 1.5f);
    if (*checked) {
        const float p = box * 0.22f;
        const ImVec2 a(boxRect.x + p, boxRect.y + box * 0.52f), b(boxRect.x + box * 0.42f, boxRect.bottom() - p),
            c(boxRect.right() - p, boxRect.y + p);
        dl->AddLine(a, b, packed(hex(0xffffff)), 2);
        dl->AddLine(b, c, packed(hex(0xffffff)), 2);
    }
    const TextBlock text(Overlay::current().font(s.fontSize), {.size = s.fontSize, .lineHeight = s.lineHeight, .colour = s.text},
                         label, 0);
    text.draw(dl, boxRect.right() + gap, r.y + (r.h - text.height()) / 2);
    return clicked;
}

namespace {
// Handed to the callback through UserData. It holds its own copy of the text because InputText may
// write to the caller's string during the same call.
struct Replacement {
    std::string text;
    bool pending;
};
// Runs inside InputText while the field is active, when ImGui edits its own buffer and a change to
// the caller's string would not show. An inactive field displays that string directly and needs no
// replacement.
int replaceText(ImGuiInputTextCallbackData* data) {
    auto* r = static_cast<Replacement*>(data->UserData);
    if (r->pending && data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
        // DeleteChars and InsertChars keep the text length and cursor consistent and mark the
        // buffer as changed, which writing to it directly would not do.
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, r->text.c_str());
        r->pending = false;
    }
    return 0;
}
} // namespace

NumberFieldResult numberField(const char* id, const Rect& r, std::string* text, float padding, const ControlStyle& s,
                              bool replace) {
    NumberFieldResult out;
    Replacement replacement{*text, replace};
    ImGui::SetCursorScreenPos(topLeft(r));
    ImGui::PushItemWidth(r.w);
    ImGui::PushFont(Overlay::current().font(s.fontSize));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, s.track);
    ImGui::PushStyleColor(ImGuiCol_Text, s.text);
    // The field's height is the font size plus twice the padding, not r.h: a font of 16 with
    // padding 4 gives 24.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(padding, padding));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4);
    // The decimal filter lets through digits and the characters . + - * /, so the text may still
    // not be a number and the caller has to parse it with care.
    out.edited = ImGui::InputText(id, text, ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_CallbackAlways,
                                  replaceText, &replacement);
    // These queries refer to the last item submitted, so they must come before any other item.
    out.deactivated = ImGui::IsItemDeactivated();
    out.active = ImGui::IsItemActive();
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
    ImGui::PopFont();
    ImGui::PopItemWidth();
    return out;
}

// Applies to the next item submitted, so call it directly before the control that should get the
// focus.
void focusNext() { ImGui::SetKeyboardFocusHere(0); }

} // namespace ui
