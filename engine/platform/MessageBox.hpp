#pragma once
// Native message boxes over the game's window. SDL wants them shown by the thread that owns the
// window; they block that thread until the player answers.
#include <string>

struct SDL_Window;

namespace platform {

// True for "Yes"; false for "No", for closing the box, and when no box can be shown.
bool askYesNo(SDL_Window* parent, const std::string& title, const std::string& text);
// A notice with one "OK" button.
void inform(SDL_Window* parent, const std::string& title, const std::string& text);

} // namespace platform
