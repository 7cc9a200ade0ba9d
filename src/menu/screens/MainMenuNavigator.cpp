/*
 * Lays out the menu bar's buttons and draws the one whose screen is open as active. A press writes
 * the screen's name to the menu store and draw reads the name back from there, so nothing here
 * remembers which screen is open.
 */
#include "src/menu/screens/MainMenuNavigator.hpp"

#include "state/Stores.hpp"

#include <vector>

namespace game {
namespace {
// Keeps the pointer and not the text, so `screen` must live as long as the button; string literals
// do.
auto open(const char* screen) {
    return [screen] { state::stores().menu.setMenuScreen(screen); };
}
} // namespace

MainMenuNavigator::MainMenuNavigator()
    : entries_{Entry{"new", MenuBarButton("Play", open("new"))},
               Entry{"settings", MenuBarButton("Settings", open("settings"))},
               Entry{"quit", MenuBarButton("Quit", open("quit"))}} {}

ui::Rect MainMenuNavigator::rowFor(float width, float height) { return {0, 0, width, height * 0.16f}; }

void MainMenuNavigator::draw(const ui::Rect& row) {
    std::vector<float> widths;
    float buttonHeight = 0;
    for (const Entry& e : entries_) {
        widths.push_back(e.button.naturalWidth());
        buttonHeight = ui::buttonSize(e.button.value(), e.button.style(false)).y;
    }
    // Buttons are centred vertically in the row (a wrapped second line stacks below the first).
    std::vector<ui::Rect> boxes = ui::growRow({row.x, row.y, row.w, row.h}, widths, 0, buttonHeight);
    // In a row 160 high whose last button ends 40 below the top, all move down by 60. If wrapped
    // lines need more than the row, the shift is 0 and the first line stays at the top.
    const float used = boxes.back().bottom() - row.y;
    const float shift = used < row.h ? (row.h - used) / 2 : 0;
    const std::string& screen = state::stores().menu->menuScreen;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        ui::Rect r = boxes[i];
        r.y += shift;
        entries_[i].button.draw(r, screen == entries_[i].screen);
    }
}

} // namespace game
