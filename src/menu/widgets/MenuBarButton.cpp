/*
 * Draws a text button whose selected flag picks the underline and the opacity the fade rests at,
 * and runs onClick_ on a click if one is set.
 */
#include "src/menu/widgets/MenuBarButton.hpp"

#include "engine/ui/Overlay.hpp"
#include "src/menu/widgets/MenuStyle.hpp"

namespace game {

ui::ButtonStyle MenuBarButton::style(bool selected) const {
    const ui::Overlay& o = ui::Overlay::current();
    return {.fontSize = o.vh(4), .lineHeight = 1.5f * menu::kRem, .text = ui::hex(0xffffff),
            .padding = ui::Edges::symmetric(o.vh(4), 0), .underline = selected};
}

// Selection changes nothing in the style but the underline, so measuring with the unselected one
// serves both.
float MenuBarButton::naturalWidth() const { return ui::buttonSize(value_, style(false)).x; }

void MenuBarButton::draw(const ui::Rect& r, bool isSelected) {
    fade_.setRest(isSelected ? 1.0f : 0.5f);
    const std::string id = "##menubar:" + value_;
    if (ui::button(id.c_str(), r, value_, style(isSelected), fade_) && onClick_) onClick_();
}

} // namespace game
