#pragma once
// Runs the update check once on its own thread, so the window and the game never wait for it.
//
// Ending the process does not wait for it either: while `running()`, the host ends the process
// directly (see HostLoop). Destroying this object instead asks the check to stop and waits for it,
// which is what tests want.
#include "host/update/UpdateCheck.hpp"

#include <atomic>
#include <optional>
#include <thread>

namespace host {

class BackgroundUpdateCheck {
public:
    BackgroundUpdateCheck(UpdateCheckSettings settings, UpdateDialogs& dialogs);
    ~BackgroundUpdateCheck();
    BackgroundUpdateCheck(const BackgroundUpdateCheck&) = delete;
    BackgroundUpdateCheck& operator=(const BackgroundUpdateCheck&) = delete;

    bool running() const { return !finished_.load(); }
    // The result once finished.
    std::optional<UpdateOutcome> outcome() const;

private:
    UpdateCheckSettings settings_;
    UpdateDialogs& dialogs_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> outcome_{-1};
    std::thread thread_;
};

} // namespace host
