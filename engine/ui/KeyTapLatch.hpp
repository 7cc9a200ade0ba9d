#pragma once
// ImGui 1.86 reads each key as held or not when a frame starts, so a key pressed and released
// between two frames (a quick tap while frames are slow) would never be seen. The latch holds back
// the release of a key pressed since the last frame until that frame is over, and every release
// after it, so the frame sees a shortcut's modifier still down with its key.
#include <SDL2/SDL_events.h>

#include <vector>

namespace ui {

class KeyTapLatch {
public:
    // True when `event` may go to ImGui now; false when it is a release held back for later.
    bool admit(const SDL_Event& event);
    // After a frame: the releases held back, in arrival order (the latch is empty afterwards).
    std::vector<SDL_Event> frameDone();

private:
    std::vector<SDL_Scancode> pressed_;
    std::vector<SDL_Event> held_;
};

} // namespace ui
