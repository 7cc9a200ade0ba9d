#pragma once
// The host's start sequence and main loop.

namespace host {

// Creates everything and runs until the window closes or the game exits, then ends the process at
// once with the exit code (it does not return then). Throws when the window cannot be created.
int runApplication();

} // namespace host
