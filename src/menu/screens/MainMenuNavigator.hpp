#pragma once
// The row of "Play", "Settings" and "Quit" across the top of the menu (16vh high); each opens its
// screen, or closes it when it is already open.
#include "engine/ui/Layout.hpp"
#include "src/menu/widgets/MenuBarButton.hpp"

#include <array>

namespace game {

class MainMenuNavigator {
public:
    MainMenuNavigator();
    // The row's box in a window of `width` x `height`.
    static ui::Rect rowFor(float width, float height);
    void draw(const ui::Rect& row);

private:
    struct Entry {
        const char* screen;
        MenuBarButton button;
    };
    std::array<Entry, 3> entries_;
};

} // namespace game
