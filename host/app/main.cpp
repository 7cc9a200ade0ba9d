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

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int, char**) {
    // SPDLOG_LEVEL=debug shows the debug log, such as which frame handed which input event to the
    // interface; only the level is read, nothing else of the environment.
    spdlog::cfg::load_env_levels();
    try {
        return host::runApplication();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "running the application failed: %s\n", e.what());
        return 1;
    }
}
