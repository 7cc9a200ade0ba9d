#pragma once
// A native yes/no question over the game's window. It blocks only the calling thread, so the update
// check asks from its own thread while the game keeps drawing.
#include <string>

struct SDL_Window;

namespace platform {

// True for "Yes"; false for "No", for closing the box, and when no box can be shown.
bool askYesNo(SDL_Window* parent, const std::string& title, const std::string& text);

} // namespace platform
