#pragma once
// The update check's dialogs as the host shows them. The check runs on its own thread, but SDL's
// message boxes and keyboard state belong to the thread that owns the window: each question is
// posted to the event loop, shown there, and the check's thread waits for the answer.
#include "engine/core/EventLoop.hpp"
#include "host/update/UpdateCheck.hpp"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace host {

// What the dialogs ask of the platform; every call runs on the loop's thread.
struct NativeDialogs {
    std::function<bool(const std::string& title, const std::string& text)> askYesNo;
    std::function<void(const std::string& title, const std::string& text)> inform;
    // Starts the program anew; false with the reason when it cannot.
    std::function<bool(const std::filesystem::path& executable, std::string& error)> launch;
    // The notice for a game installed by the system's package manager, in the player's language.
    std::function<std::string()> packageManagerNotice;
};

class MainThreadDialogs final : public UpdateDialogs {
public:
    MainThreadDialogs(core::EventLoop& loop, std::string productName, NativeDialogs native);

    // Called from the update thread; blocks until the loop's thread has the answer.
    bool ask(const std::string& title, const std::string& text) override;
    void tellToUsePackageManager() override;
    void restart(const std::filesystem::path& executable) override;

    // The loop will not turn again: every waiting question and every later one is answered "no".
    void close() override;

private:
    core::EventLoop& loop_;
    std::string productName_;
    NativeDialogs native_;
    std::mutex mutex_;
    std::condition_variable answered_;
    bool closed_ = false;
};

} // namespace host
