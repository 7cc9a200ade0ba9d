#pragma once
// What replacing and restarting an installed program asks of the operating system.
#include <filesystem>
#include <string>

namespace platform {

// Swaps two existing directories in one step, so no moment exists where either path is missing.
// Both must lie on one file system. On failure both are left as they were and `error` says why.
bool exchangeDirectories(const std::filesystem::path& a, const std::filesystem::path& b, std::string& error);

// Starts `executable` (no arguments) as a new process that outlives this one.
bool launchProgram(const std::filesystem::path& executable, std::string& error);

} // namespace platform
