#pragma once
// A text button of the campaign bars: white 1rem text on a 1.5rem line with 1rem padding (56 px
// tall), no background, opacity 0.8 and 1 while hovered (easing over 0.2 s), hand pointer.
#include "engine/ui/Layout.hpp"
#include "engine/ui/Widgets.hpp"

#include <string>
#include <string_view>

namespace game {

class ToolbarButton {
public:
    static constexpr float kHeight = 56;
    static ui::ButtonStyle style();

    explicit ToolbarButton(std::string id) : id_(std::move(id)) {}
    float width(std::string_view label) const;
    // Draws at `r`; true when clicked.
    bool draw(const ui::Rect& r, std::string_view label);

private:
    std::string id_;
    ui::HoverFade fade_{0.8f, 1.0f, 200};
};

} // namespace game
