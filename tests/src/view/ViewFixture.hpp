#pragma once
// Builds SDL events and resets the process-wide holders for view tests.
#include "engine/platform/KeyModifiers.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "state/Stores.hpp"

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

inline void resetGlobals() {
    state::resetStores();
    platform::noteKeyModifiers(key(false, SDLK_UNKNOWN, KMOD_NONE));  // no modifier held
    game::CameraFocus::setPosition(glm::dvec3(0));
    game::CameraFocus::setTarget(nullptr);
    game::CameraZoom::setZoom(80);
    game::CameraZoom::setMinZoom(25);
    game::CameraZoom::setMaxZoom(160);
}

} // namespace viewtest
