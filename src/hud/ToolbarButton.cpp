/*
 * Measures and draws a text button with one shared style, so the width a layout asks for matches
 * what is drawn.
 */
#include "src/hud/ToolbarButton.hpp"

namespace game {

ui::ButtonStyle ToolbarButton::style() {
    return {.fontSize = 16, .lineHeight = 24, .text = ui::hex(0xffffff), .padding = ui::Edges::all(16)};
}

float ToolbarButton::width(std::string_view label) const { return ui::buttonSize(label, style()).x; }

bool ToolbarButton::draw(const ui::Rect& r, std::string_view label) { return ui::button(id_.c_str(), r, label, style(), fade_); }

} // namespace game
