#pragma once
// One of the navigator's three large text buttons: white text at 4vh, underlined and fully opaque
// while selected, half transparent otherwise and opaque under the pointer (0.25 s ease-in-out).
#include "engine/ui/Widgets.hpp"

#include <functional>
#include <string>

namespace game {

class MenuBarButton {
public:
    MenuBarButton(std::string value, std::function<void()> onClick)
        : value_(std::move(value)), onClick_(std::move(onClick)) {}

    const std::string& value() const { return value_; }
    ui::ButtonStyle style(bool selected) const;
    // Width of its text plus padding, before the row shares out its free space.
    float naturalWidth() const;
    void draw(const ui::Rect& r, bool isSelected);

private:
    std::string value_;
    std::function<void()> onClick_;
    ui::HoverFade fade_{0.5f, 1.0f};
};

} // namespace game
