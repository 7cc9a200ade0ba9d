#pragma once
// The three services the game asks of the host. Each is answered asynchronously on the event loop:
// exactly one of the two callbacks runs, at a later turn, never inside the call.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core {

class HostCommands {
public:
    using OnError = std::function<void(const std::string& why)>;
    virtual ~HostCommands() = default;

    // Ends the process with `exitCode` (after the current callback returns).
    virtual void exit(int exitCode) = 0;
    // Joins `path` to the base directory named by `directory` (17: the resource directory, 22: the
    // player's data folder) without checking that the file exists.
    static constexpr int kResourceDirectory = 17;
    // The player's own data folder (the settings live there), for what a player adds to an
    // installation that is not theirs to write.
    static constexpr int kUserDataDirectory = 22;
    virtual void resolvePath(const std::string& path, int directory, std::function<void(std::string)> onResult,
                             OnError onError) = 0;
    // Reads a whole file inside the read scope.
    virtual void readFile(const std::string& path, std::function<void(std::vector<std::uint8_t>)> onResult,
                          OnError onError) = 0;
    // Like readFile, but a file larger than `maxBytes` is refused instead of read, so that a huge
    // file in a folder the player fills cannot exhaust memory. A host that can tell the size first
    // refuses before reading; this fallback reads the file and then checks.
    virtual void readFileLimited(const std::string& path, std::uint64_t maxBytes,
                                 std::function<void(std::vector<std::uint8_t>)> onResult, OnError onError) {
        readFile(
            path,
            [path, maxBytes, onResult, onError](std::vector<std::uint8_t> bytes) {
                if (bytes.size() > maxBytes)
                    onError("file is larger than " + std::to_string(maxBytes) + " bytes: " + path);
                else
                    onResult(std::move(bytes));
            },
            onError);
    }
};

} // namespace core
