/*
 * Draws the card's text items and buttons into a ui::Flow and formats numbers for the inputs. Each
 * item is measured first, because the flow needs its height to hand out the rectangle it is then
 * drawn in. The text functions keep no state, while ContentButtons holds one fade per label.
 */
#include "src/menu/widgets/MenuStyle.hpp"

#include "engine/ui/Overlay.hpp"

#include <charconv>
#include <cmath>

namespace game::menu {
namespace {

void textItem(ui::Flow& flow, const ui::TextStyle& style, std::string_view text) {
    const ui::TextBlock block(ui::Overlay::current().font(style.size), style, text, flow.innerWidth());
    const ui::Rect r = flow.next(block.height());
    block.draw(ImGui::GetWindowDrawList(), r.x, r.y);
}

} // namespace

void heading(ui::Flow& flow, std::string_view text) { textItem(flow, headingStyle(), text); }
void title(ui::Flow& flow, std::string_view text) { textItem(flow, titleStyle(), text); }
void paragraph(ui::Flow& flow, std::string_view text) { textItem(flow, paragraphStyle(), text); }

void band(ui::Flow& flow, std::string_view text) {
    const ui::TextStyle style = bandStyle();
    const ui::Edges pad = ui::Edges::symmetric(8, 16);
    // The text wraps inside the padding, so the grey box itself still spans the flow.
    const ui::TextBlock block(ui::Overlay::current().font(style.size), style, text, flow.innerWidth() - pad.left - pad.right);
    const ui::Rect r = flow.next(block.height() + pad.top + pad.bottom);
    ui::roundedBox(ImGui::GetWindowDrawList(), r, ui::hex(kBandGrey), 16);
    block.draw(ImGui::GetWindowDrawList(), r.x + pad.left, r.y + pad.top);
}

std::string shortNumber(double v) {
    // Negative zero compares equal to 0 and is overwritten with positive zero here.
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

} // namespace game::menu

namespace game::menu {

bool ContentButtons::operator()(ui::Flow& flow, std::string_view label) {
    // The map's transparent comparison finds a string_view without building a string. Fade and id
    // both come from the label, so two buttons with equal labels would share them.
    auto it = fades_.find(label);
    if (it == fades_.end()) it = fades_.emplace(std::string(label), ui::HoverFade(0.9f, 1.0f)).first;
    const ui::ButtonStyle style = contentButtonStyle();
    const ui::Rect r = flow.next(ui::buttonSize(label, style).y);
    const std::string id = "##button:" + std::string(label);
    return ui::button(id.c_str(), r, label, style, it->second);
}

} // namespace game::menu
