#pragma once
// The host's start sequence and main loop.

namespace host {

// Creates everything and runs until the window closes or the game exits; returns the exit code.
// Throws when the window cannot be created.
int runApplication();

} // namespace host
