#pragma once
// The process may end from any thread at any moment (the player closes the window while the game
// thread is busy). Work that must never be cut off half-done -- writing a stored record -- runs
// inside a CompleteBeforeExit scope, and the exit path calls waitForWorkBeforeExit() before it ends
// the process: that call waits for every open scope to close and keeps new ones from opening.
namespace core {

class CompleteBeforeExit {
public:
    CompleteBeforeExit();
    ~CompleteBeforeExit();
    CompleteBeforeExit(const CompleteBeforeExit&) = delete;
    CompleteBeforeExit& operator=(const CompleteBeforeExit&) = delete;
};

// Returns once no CompleteBeforeExit scope is open; from then on a scope that tries to open waits
// for ever (the process is about to end). A second caller waits too, so two threads that end the
// process at the same moment do it one at a time. Never call it from inside a scope.
void waitForWorkBeforeExit();

// True once waitForWorkBeforeExit has returned (for tests).
bool exitBegun();

} // namespace core
