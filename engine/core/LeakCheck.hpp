#pragma once
// Ending the process at once (std::_Exit) skips the exit handlers, and with them the leak check of a
// LeakSanitizer build. Call this right before such an exit: in a build with the leak checker it
// reports every unreachable block now and ends the process with the checker's exit code when there
// is one; in any other build it does nothing.
namespace core {

void checkLeaksBeforeFastExit();

} // namespace core
