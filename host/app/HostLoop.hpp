#pragma once
// The host's start sequence and main loop.

#include <string>

namespace host {

// The version this program reports ("--version", the update check).
std::string programVersion();

// Creates everything and runs until the window closes or the game exits, then ends the process at
// once with the exit code (it does not return then). Throws when the window cannot be created.
int runApplication();

} // namespace host
