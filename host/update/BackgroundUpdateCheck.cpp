#include "host/update/BackgroundUpdateCheck.hpp"

#include <spdlog/spdlog.h>

namespace host {

BackgroundUpdateCheck::BackgroundUpdateCheck(UpdateCheckSettings settings, UpdateDialogs& dialogs)
    : settings_(std::move(settings)), dialogs_(dialogs) {
    thread_ = std::thread([this] {
        UpdateOutcome result = UpdateOutcome::Failed;
        try {
            // This start is the "started once" that lets go of the copy an earlier update kept.
            ProgramInstaller(settings_.programFolder, settings_.executableName).removePreviousCopy();
            result = runUpdateCheck(settings_, dialogs_, &cancel_);
        } catch (const std::exception& e) {
            spdlog::error("Update check failed: {}", e.what());
        }
        outcome_ = static_cast<int>(result);
        finished_ = true;
    });
}

BackgroundUpdateCheck::~BackgroundUpdateCheck() {
    cancel_ = true;
    dialogs_.close();  // a question waiting for a loop that no longer turns
    if (thread_.joinable()) thread_.join();
}

std::optional<UpdateOutcome> BackgroundUpdateCheck::outcome() const {
    if (!finished_.load()) return std::nullopt;
    return static_cast<UpdateOutcome>(outcome_.load());
}

} // namespace host
