/*
 * Lays out one settings block in an inner flow nested in the caller's: the text is measured and
 * drawn first, then a rectangle of controlHeight goes to drawControl. An invisible button over the
 * text passes clicks to onTextClick. Nothing is kept between calls.
 */
#include "src/menu/widgets/Label.hpp"

#include "engine/ui/Overlay.hpp"
#include "src/menu/widgets/MenuStyle.hpp"

#include <string>

namespace game {

void label(ui::Flow& flow, const LabelDesc& d) {
    const ui::Rect at = flow.nested();
    ui::Flow block(at.x, at.w, {}, menu::kRem);
    const ui::TextStyle ts = menu::titleStyle();
    const ui::TextStyle ps = menu::paragraphStyle();
    const ui::TextBlock titleText(ui::Overlay::current().font(ts.size), ts, d.value, block.innerWidth());
    const ui::TextBlock descText(ui::Overlay::current().font(ps.size), ps, d.description, block.innerWidth());
    const float textHeight = titleText.height() + (d.description.empty() ? 0 : descText.height());
    const ui::Rect text = block.next(textHeight);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    titleText.draw(dl, text.x, text.y);
    if (!d.description.empty()) descText.draw(dl, text.x, text.y + titleText.height());
    // The text part is one click target, as a label element wrapping its text would be.
    ImGui::SetCursorScreenPos(ui::topLeft(text));
    // The prefix keeps this id apart from the control's own, which the inputs build from "##" and
    // their id.
    const std::string id = "##label:" + std::string(d.id);
    // ImGui does not accept an invisible button of zero height, hence the minimum of 1.
    if (ImGui::InvisibleButton(id.c_str(), ImVec2(text.w, std::max(1.0f, text.h))) && d.onTextClick) d.onTextClick();
    ImGui::SetCursorScreenPos(ImVec2(text.x, text.bottom()));
    const ui::Rect control = block.next(d.controlHeight);
    if (d.drawControl) d.drawControl(control);
}

} // namespace game
