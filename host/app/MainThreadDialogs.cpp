/*
 * Carries questions and notices from a worker thread to the event loop's thread, where the native
 * callbacks run. Only a question blocks its caller, until an answer or the closing flag arrives
 * under the shared mutex; notices and restarts are posted and left to run.
 */
#include "host/app/MainThreadDialogs.hpp"

#include <spdlog/spdlog.h>

#include <memory>

namespace host {

MainThreadDialogs::MainThreadDialogs(core::EventLoop& loop, std::string productName, NativeDialogs native)
    : loop_(loop), productName_(std::move(productName)), native_(std::move(native)) {}

bool MainThreadDialogs::ask(const std::string& title, const std::string& text) {
    // Shared with the posted task, which may run after this call has given up waiting.
    struct Answer {
        bool given = false;
        bool yes = false;
    };
    auto answer = std::make_shared<Answer>();
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
    }
    // The dialog runs without the mutex, so close() can release the waiting caller while the box
    // is still open.
    loop_.post([this, answer, title, text] {
        const bool yes = native_.askYesNo(title, text);
        std::lock_guard lock(mutex_);
        answer->given = true;
        answer->yes = yes;
        answered_.notify_all();
    });
    std::unique_lock lock(mutex_);
    // Testing closed_ here also covers a close() that falls between the check above and this wait.
    answered_.wait(lock, [&] { return answer->given || closed_; });
    return answer->given && answer->yes;
}

void MainThreadDialogs::tellToUsePackageManager() {
    // Nothing waits for the player to read it.
    loop_.post([this] { native_.inform(productName_, native_.packageManagerNotice()); });
}

void MainThreadDialogs::restart(const std::filesystem::path& executable) {
    loop_.post([this, executable] {
        std::string error;
        // The loop quits only once the new program has started; otherwise this one keeps running.
        if (native_.launch(executable, error)) loop_.quit(0);
        else spdlog::error("Could not restart {}: {}", executable.string(), error);
    });
}

void MainThreadDialogs::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    answered_.notify_all();
}

} // namespace host
