// The native entry point: builds the configuration, the stores, the window and the game, then turns
// the event loop until the window is closed (exit code 0) or the game asks to exit.
#include "engine/core/EventLoop.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Window.hpp"
#include "host/app/AppConfig.hpp"
#include "host/app/HostServices.hpp"
#include "host/app/HostLoop.hpp"
#include "state/Stores.hpp"

#include <spdlog/cfg/env.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// The decoded maps and the renderer's copies of them are hundreds of megabytes, each written once
// right after it is allocated. With 4 KiB pages every first write to a page is a fault (on a
// virtual machine a costly one: it was most of the world map's loading time), so the C library is
// asked to back its large blocks with transparent huge pages where the system leaves that to the
// program. Its tunables are read only when a process starts, hence one exec of the program itself
// with the setting added. VELLORIAN_HUGE_PAGES=0 keeps the normal pages.
void restartWithHugePages(char** argv) {
    if (std::getenv("VELLORIAN_HUGE_PAGES")) return;  // restarted already, or turned off
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const char* previous = std::getenv("GLIBC_TUNABLES");
    std::string tunables = previous && *previous ? std::string(previous) + ":" : std::string();
    tunables += "glibc.malloc.hugetlb=1";
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0 || setenv("VELLORIAN_HUGE_PAGES", "1", 1) != 0) return;
    execv(self.c_str(), argv);
    // The program could not be started again: it runs on with normal pages.
    if (previous) setenv("GLIBC_TUNABLES", previous, 1);
    else unsetenv("GLIBC_TUNABLES");
}

} // namespace

int main(int argc, char** argv) {
    // "--version" is how an update checks that a new program starts before it replaces this one,
    // and how a player or a package script asks which version is installed: nothing else is made.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        const auto& name = host::kAppConfig.productName;
        std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(), host::programVersion().c_str());
        return 0;
    }
    restartWithHugePages(argv);
    // SPDLOG_LEVEL=debug shows the debug log, such as which frame handed which input event to the
    // interface; only the level is read of the environment (and, above, whether the pages are set).
    spdlog::cfg::load_env_levels();
    try {
        return host::runApplication();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "running the application failed: %s\n", e.what());
        return 1;
    }
}
