#include "engine/platform/KeyModifiers.hpp"

#include <SDL2/SDL_keyboard.h>

#include <optional>

namespace platform {
namespace {
// Input is handled on the loop's thread only.
std::optional<Uint16> noted;
} // namespace

void noteKeyModifiers(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) noted = event.key.keysym.mod;
}

Uint16 keyModifiers() { return noted ? *noted : static_cast<Uint16>(SDL_GetModState()); }

} // namespace platform
