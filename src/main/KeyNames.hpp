#pragma once
#include <SDL2/SDL_events.h>

#include <string>

namespace game {

// The menu's name for a key: its key value in lower case ("escape", "p", "1"), so "P" and "p" are
// the same key, and the keypad's "1" with Num Lock on is the top row's "1".
std::string menuKeyName(const SDL_Keysym& key);
// A key that types into a text field: a field with the keyboard focus keeps those to itself.
bool typesIntoField(const std::string& menuKeyName);
// A key press as the menu keys see it, after the interface's frame that took it: it switches screens
// unless it typed into a text field that had the keyboard in that frame.
void handleMenuKey(const SDL_Event& key, bool textFieldHadKeyboard);

} // namespace game
