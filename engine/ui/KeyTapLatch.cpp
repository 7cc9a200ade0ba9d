#include "engine/ui/KeyTapLatch.hpp"

#include <algorithm>
#include <utility>

namespace ui {

bool KeyTapLatch::admit(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        pressed_.push_back(event.key.keysym.scancode);
        return true;
    }
    if (event.type != SDL_KEYUP) return true;
    const bool tapped = std::find(pressed_.begin(), pressed_.end(), event.key.keysym.scancode) != pressed_.end();
    // Once one release waits, every later release waits too: order holds, and a modifier pressed in
    // an earlier frame (Ctrl of a quick Ctrl+A) is still down in the frame that sees the other key.
    if (!tapped && held_.empty()) return true;
    held_.push_back(event);
    return false;
}

std::vector<SDL_Event> KeyTapLatch::frameDone() {
    pressed_.clear();
    return std::exchange(held_, {});
}

} // namespace ui
