#include "host/app/MainThreadDialogs.hpp"

#include <spdlog/spdlog.h>

namespace host {

MainThreadDialogs::MainThreadDialogs(core::EventLoop& loop, std::string productName, NativeDialogs native)
    : loop_(loop), productName_(std::move(productName)), native_(std::move(native)) {}

bool MainThreadDialogs::ask(const std::string& title, const std::string& text) {
    return native_.askYesNo(title, text);
}

void MainThreadDialogs::tellToUsePackageManager() {
    native_.inform(productName_, native_.packageManagerNotice());
}

void MainThreadDialogs::restart(const std::filesystem::path& executable) {
    loop_.post([this, executable] {
        std::string error;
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
