#pragma once
// The menu's look, in logical pixels (1rem = 16 px): text styles of the card, the content buttons
// and the small text of the controls.
#include "engine/ui/Draw.hpp"
#include "engine/ui/TextBlock.hpp"
#include "engine/ui/Widgets.hpp"

#include <map>
#include <string>

namespace game::menu {

inline constexpr float kRem = 16;
inline constexpr std::uint32_t kCrimson = 0x8e001c;
inline constexpr std::uint32_t kBandGrey = 0xf0ebeb;

inline ui::TextStyle headingStyle() { return {.size = 4 * kRem, .lineHeight = 6 * kRem, .colour = ui::hex(kCrimson)}; }
inline ui::TextStyle bandStyle() { return {.size = 2 * kRem, .lineHeight = 3 * kRem, .colour = ui::hex(0x000000)}; }
inline ui::TextStyle titleStyle() { return {.size = 2 * kRem, .lineHeight = 3 * kRem, .colour = ui::hex(kCrimson)}; }
inline ui::TextStyle paragraphStyle() { return {.size = 1.5f * kRem, .lineHeight = 2.25f * kRem, .colour = ui::hex(kCrimson)}; }
inline ui::TextStyle smallStyle() { return {.size = kRem, .lineHeight = 1.5f * kRem, .colour = ui::hex(kCrimson)}; }

inline ui::ButtonStyle contentButtonStyle() {
    return {.fontSize = 2 * kRem, .lineHeight = 3 * kRem, .text = ui::hex(0xffffff), .background = ui::hex(kCrimson),
            .radius = 16, .padding = ui::Edges::symmetric(8, 16)};
}
inline ui::ControlStyle controlStyle() {
    return {.fontSize = kRem, .lineHeight = 1.5f * kRem, .text = ui::hex(kCrimson), .accent = ui::hex(kCrimson),
            .track = ui::hex(kBandGrey)};
}

// Text items of the card, each one item of `flow`, wrapped to its width.
void heading(ui::Flow& flow, std::string_view text);
void band(ui::Flow& flow, std::string_view text);
void title(ui::Flow& flow, std::string_view text);
void paragraph(ui::Flow& flow, std::string_view text);

// Numbers in their shortest decimal form: 0, 100, 0.25, 2.
std::string shortNumber(double v);

} // namespace game::menu

namespace game::menu {

// The content box's buttons (white on crimson, opacity 0.9 and 1 under the pointer), each with its
// own hover fade kept here between frames.
class ContentButtons {
public:
    // Draws the button as the next item of `flow`; true when clicked.
    bool operator()(ui::Flow& flow, std::string_view label);

private:
    std::map<std::string, ui::HoverFade, std::less<>> fades_;
};

} // namespace game::menu
