#pragma once
// Sees the window manager's request to close the game's window from a thread of its own, so that
// closing ends the process while the game thread is busy: making the game, drawing a slow frame,
// taking in a model that finished decoding. The game thread would see the request only at its next
// turn of the loop, which on a loaded machine comes hundreds of milliseconds later.
#include <SDL2/SDL.h>

#include <functional>
#include <thread>

namespace host {

class CloseWatch {
public:
    // `onClose` runs on the watch's own thread, at most once. Where the window is not an X11 window
    // the watch does nothing, and a close waits for the game thread's next turn as before.
    CloseWatch(SDL_Window* window, std::function<void()> onClose);
    ~CloseWatch() = default;  // the thread is stopped and joined
    CloseWatch(const CloseWatch&) = delete;
    CloseWatch& operator=(const CloseWatch&) = delete;

    bool watching() const { return thread_.joinable(); }

private:
    std::jthread thread_;
};

} // namespace host
