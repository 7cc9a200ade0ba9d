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
    // Once one release waits, later events of the same key wait too, so their order holds.
    const bool queued = std::any_of(held_.begin(), held_.end(), [&](const SDL_Event& e) {
        return e.key.keysym.scancode == event.key.keysym.scancode;
    });
    if (!tapped && !queued) return true;
    held_.push_back(event);
    return false;
}

std::vector<SDL_Event> KeyTapLatch::frameDone() {
    pressed_.clear();
    return std::exchange(held_, {});
}

} // namespace ui
