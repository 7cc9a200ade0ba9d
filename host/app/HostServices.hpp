#pragma once
// The host's answers to the game's three commands. Every answer is posted to the event loop, so it
// arrives at a later turn, never inside the request.
//
// readFile admits only regular files that lie, after ".." and symbolic links are resolved, below the
// resource directory (the executable's folder), below the `packages` folder beside it, or below the
// `packages` folder in the player's data folder (where a player puts packages when the game's own
// folder is not theirs to write). Anything else answers through the error callback with the reason.
//
// Files are read on a worker thread of their own (a package can be large, and the game thread must
// keep drawing); the answer still arrives on the event loop. Destroying the services waits for a
// read in progress and drops those not started.
#include "engine/assets/WorkerPool.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/HostCommands.hpp"

#include <filesystem>

namespace host {

class HostServices final : public core::HostCommands {
public:
    // `userDataDir` empty: there is no per-user data folder, and nothing is read from one.
    HostServices(core::EventLoop& loop, std::filesystem::path resourceDir, std::filesystem::path userDataDir = {});

    void exit(int exitCode) override;
    void resolvePath(const std::string& path, int directory, std::function<void(std::string)> onResult,
                     OnError onError) override;
    void readFile(const std::string& path, std::function<void(std::vector<std::uint8_t>)> onResult,
                  OnError onError) override;
    // Refuses a file over `maxBytes` from its size on disk, before reading any of it.
    void readFileLimited(const std::string& path, std::uint64_t maxBytes,
                         std::function<void(std::vector<std::uint8_t>)> onResult, OnError onError) override;
    // Blocks until no read is queued or running; their answers then wait on the event loop. For tests.
    void waitForReads() { reader_.waitIdle(); }

    const std::filesystem::path& resourceDir() const { return resourceDir_; }
    // The folders readFile admits (canonical).
    std::vector<std::filesystem::path> readScope() const;

private:
    core::EventLoop& loop_;
    std::filesystem::path resourceDir_;
    std::filesystem::path userDataDir_;
    assets::WorkerPool reader_{1};  // last: its thread stops before the members above go away
};

// The folder that holds the running executable.
std::filesystem::path executableFolder();

} // namespace host
