#pragma once
// The modifier keys as of the input event being handled. SDL_GetModState() answers for the end of
// the queue: when Ctrl, a click and Ctrl's release arrive between two frames, it already says Ctrl is
// up while the click is handled. Key events carry the modifiers of their own moment; whoever hands
// events out notes them here, in order, and pointer handlers read the state that held at their event.
#include <SDL2/SDL_events.h>

namespace platform {

// Takes the modifiers of a key event; other events leave them as they are.
void noteKeyModifiers(const SDL_Event& event);
// The modifiers of the last key event noted (SDL's current state until the first one).
Uint16 keyModifiers();

} // namespace platform
