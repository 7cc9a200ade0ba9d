/*
 * Puts key, mouse, wheel and window events together in memory, so a test can pass them straight to
 * a view's handleEvent without a window or an event queue. Each builder sets the type and then
 * fields of the union member that type selects. A test that depends on another field, such as the
 * click count, must set it on the returned event.
 */
#pragma once
// Builds SDL events for view tests; testsupport::resetProcessState() gives each test a fresh process.
#include "engine/platform/KeyModifiers.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include <SDL2/SDL_events.h>

namespace viewtest {

inline SDL_Event key(bool down, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event button(bool down, Uint8 which, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

inline SDL_Event focusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}


} // namespace viewtest
