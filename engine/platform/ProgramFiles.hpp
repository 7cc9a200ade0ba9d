#pragma once
// What replacing and restarting an installed program asks of the operating system.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Swaps two existing directories in one step, so no moment exists where either path is missing.
// Both must lie on one file system. On failure both are left as they were and `error` says why.
bool exchangeDirectories(const std::filesystem::path& a, const std::filesystem::path& b, std::string& error);

// Starts `executable` (no arguments) as a new process that outlives this one.
bool launchProgram(const std::filesystem::path& executable, std::string& error);

// The running program's file, with every symbolic link resolved (so a launcher link elsewhere, such
// as <prefix>/bin/vellorian, still names the real program folder). Empty when it cannot be told.
std::filesystem::path runningExecutable();

// Whether this process may create, rename and remove entries in `folder`, as the system decides
// (ownership, mode bits, access lists, a read-only mount).
bool folderIsWritable(const std::filesystem::path& folder);

// Runs `executable` with `arguments` and no input, and returns its standard output (at most 64 KiB)
// when it exits with status 0 within `timeout`; otherwise nothing, with `error` saying why. A program
// that outlives the timeout is killed.
std::optional<std::string> runForOutput(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds timeout, std::string& error);

// Whether the system's package manager installed `file` as part of the package `packageName`
// (Debian's dpkg: that package's file list in `databaseFolder` names it).
bool installedByPackageManager(const std::filesystem::path& file, const std::string& packageName,
                               const std::filesystem::path& databaseFolder = "/var/lib/dpkg/info");

} // namespace platform
