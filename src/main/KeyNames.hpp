#pragma once
#include <SDL2/SDL_keyboard.h>

#include <string>

namespace game {

// The key's name in lower case ("escape", "p", "1"), so "P" and "p" are the same key.
std::string lowerKeyName(SDL_Keycode key);
// A key that types into a text field: a field with the keyboard focus keeps those to itself.
bool typesIntoField(const std::string& lowerName);

} // namespace game
