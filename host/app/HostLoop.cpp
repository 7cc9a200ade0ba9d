#include "host/app/HostLoop.hpp"

#include "engine/core/EventLoop.hpp"
#include "engine/core/ExitGuard.hpp"
#include "engine/core/LeakCheck.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/MessageBox.hpp"
#include "engine/platform/ProgramFiles.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/headless/SharedUploadContext.hpp"
#include "engine/render/passes/FramebufferScope.hpp"
#include "host/app/AppConfig.hpp"
#include "host/app/CloseWatch.hpp"
#include "host/app/HostServices.hpp"
#include "host/app/MainThreadDialogs.hpp"
#include "host/update/BackgroundUpdateCheck.hpp"
#include "src/main/GameRoot.hpp"
#include "state/Language.hpp"
#include "state/Stores.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <spdlog/spdlog.h>

#ifdef VELLORIAN_HAS_ASSET_TABLE
#include "host/assettable/AssetTable.hpp"
#endif

namespace host {
namespace {

#ifndef VELLORIAN_HAS_ASSET_TABLE
struct NoAssets final : assets::AssetSource {
    std::optional<assets::AssetFile> read(std::string_view) const override { return std::nullopt; }
};
#endif

// Frames are paced to the display's refresh rate even where swapping does not wait for it
// (a virtual X server, a driver without vsync), so an idle menu does not spin a core.
double frameIntervalMs(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    const int hz = (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
                       ? mode.refresh_rate : 60;
    return 1000.0 / hz;
}

platform::WindowDesc windowDesc() {
    const auto& w = kAppConfig.window;
    return platform::WindowDesc{
        .label = std::string(w.label),
        .title = std::string(w.title),
        .width = static_cast<int>(w.width),
        .height = static_cast<int>(w.height),
        .fullscreen = w.fullscreen,
        .resizable = w.resizable,
        .visible = w.visible,
        .focused = w.focused,
        .iconRgba = windowIcon(),
        // Multisampling the window would multiply the cost of every clear, interface pixel and
        // resolve on a software renderer; the 3D views multisample their own buffers where it pays.
        .samples = 0,
    };
}

#ifdef VELLORIAN_UPDATE_TEST_SEAM
// Only the update's end-to-end test builds this seam in (the target vellorian_update_probe, never
// installed): it points the check at a local server with a throw-away key and authority, and lets
// the "new version" it installs report itself as such. The game itself reads no such variables.
std::string testSetting(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}
#endif

UpdateCheckSettings updateSettings(const std::filesystem::path& program) {
    const auto& u = kAppConfig.updater;
    UpdateCheckSettings s;
    s.productName = std::string(kAppConfig.productName);
    s.target = {programVersion(), std::string(u.target), std::string(u.arch)};
    s.host = u.active ? std::string(u.host) : std::string();
    s.endpointPath = std::string(u.endpointPath);
    s.publicKey = std::string(u.publicKey);
    s.programFolder = program.parent_path();
    s.executableName = std::string(u.programFile);
    // The Debian package's files are dpkg's to change, never the game's.
    s.packageManaged = platform::installedByPackageManager(program, std::string(u.packageName));
#ifdef VELLORIAN_UPDATE_TEST_SEAM
    s.host = testSetting("VELLORIAN_TEST_UPDATE_HOST", s.host);
    s.publicKey = testSetting("VELLORIAN_TEST_UPDATE_KEY", s.publicKey);
    s.caFile = testSetting("VELLORIAN_TEST_UPDATE_CA", s.caFile);
#endif
    return s;
}

// The one way out once the window exists: "exit" and closing the window end the process at once.
// Tearing the game down would wait for whatever runs beside it (a model decoding on a worker, the
// update check on the network) for no gain: the settings are stored as they change, the log is
// flushed here, and the system takes back the window, the sound device and the memory.
// It may be called from the close watch's thread while the game thread works: a settings write in
// progress is finished first, and two callers at once end the process once.
[[noreturn]] void endProcess(int code) {
    core::waitForWorkBeforeExit();
    spdlog::info("Exiting with code {}", code);
    spdlog::default_logger()->flush();
    std::fflush(nullptr);
    // The exit handlers are skipped: a leak-checking build checks here instead (the game is still
    // reachable from this thread's stack, so only what was really lost is reported).
    core::checkLeaksBeforeFastExit();
    std::_Exit(code);
}

bool isCloseRequest(const SDL_Event& e) {
    return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

} // namespace

std::string programVersion() {
#ifdef VELLORIAN_UPDATE_TEST_SEAM
    return testSetting("VELLORIAN_TEST_VERSION", std::string(kAppConfig.versionText));
#else
    return std::string(kAppConfig.versionText);
#endif
}

int runApplication() {
    core::SteadyClock clock;
    core::EventLoop loop(clock);
    loop.setDispatchScope([](const core::Task& task) {
        state::Batch batch;
        task();
    });

    // Per-user data: the log file and the key-value store (the settings record) live there.
    const std::filesystem::path dataFolder = platform::userDataFolder(std::string(kAppConfig.identifier));
    if (!dataFolder.empty()) core::openLogFile(dataFolder / "vellorian.log");
    spdlog::info("{} {} started from {}", kAppConfig.productName, programVersion(), executableFolder().string());
    platform::FileKeyValueStore storage(dataFolder);
    if (!storage.available()) spdlog::warn("No per-user storage folder; settings are kept for this run only");
    state::stores().settings.attachStorage(&storage);

    HostServices services(loop, executableFolder(), dataFolder);
#ifdef VELLORIAN_HAS_ASSET_TABLE
    const AssetTable& assetTable = AssetTable::instance();
#else
    const NoAssets assetTable;
#endif

    platform::Window window(windowDesc());
    // Big textures (the world map's 8192 x 8192 pictures) go to the GPU on a thread of their own
    // with a context sharing the window's: their storage and mipmaps take far over a frame.
    render::setUploadContextFactory(render::sharedUploadContexts());
    // From here a close request ends the process whatever the game thread is doing. The game is
    // first given a moment to hand its journey to the writer (the exit then waits for the write);
    // a game thread that does not answer in time is not waited for, and the last save stays whole.
    std::unique_ptr<game::GameRoot> root;
    std::atomic<game::GameRoot*> closingRoot{nullptr};
    const CloseWatch closeWatch(window.sdl(), [&loop, &closingRoot] {
        game::GameRoot* r = closingRoot.load();
        if (r && r->wantsBeforeExit) {
            auto answered = std::make_shared<std::promise<void>>();
            auto done = answered->get_future();
            loop.post([r, answered] {
                r->beforeExit();
                answered->set_value();
            });
            done.wait_for(std::chrono::milliseconds(1500));
        }
        endProcess(0);
    });
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    loop.setWakeup([wakeEvent] {
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    });

    // The check runs on its own thread; its questions are shown by this one, which owns the window.
    MainThreadDialogs updateDialogs(
        loop, std::string(kAppConfig.productName),
        {.askYesNo = [&window](const std::string& title, const std::string& text) {
             return platform::askYesNo(window.sdl(), title, text);
         },
         .inform = [&window](const std::string& title, const std::string& text) {
             platform::inform(window.sdl(), title, text);
         },
         .launch = platform::launchProgram,
         .packageManagerNotice = [] { return std::string(state::currentLanguage().updates.packageManager); }});
    BackgroundUpdateCheck updateCheck(updateSettings(executableFolder() / kAppConfig.updater.programFile), updateDialogs);

    [[maybe_unused]] game::HostContext context{loop, window, services, assetTable, dataFolder};
#ifdef VELLORIAN_HAS_GAME
    {
        const double began = clock.nowMs();
        root = game::createGameRoot(context);
        closingRoot = root.get();
        spdlog::info("Game created in {:.0f} ms", clock.nowMs() - began);
    }
#endif

    const double frameMs = frameIntervalMs(window.sdl());
    double lastFrame = clock.nowMs();
    // Time spent asleep waiting for input or the next frame since the last frame began: the rest
    // of the interval is what the game thread needed (drawing, the swap, input, timers).
    double asleepMs = 0;
    bool closed = false;
    auto handle = [&](const SDL_Event& e) {
        if (isCloseRequest(e)) closed = true;
        else if (root && e.type != wakeEvent) loop.dispatch([&] { root->handleEvent(e); });
    };

    while (!closed && !loop.quitRequested()) {
        // Sleep until input arrives, a timer is due or the next frame is due.
        const double untilFrame = lastFrame + frameMs - clock.nowMs();
        double wait = loop.msUntilNextDue().value_or(250.0);
        if (root) wait = std::min(wait, std::max(0.0, untilFrame));
        SDL_Event e;
        const double sleepFrom = clock.nowMs();
        const bool woken = SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(std::max(0.0, wait))));
        asleepMs += clock.nowMs() - sleepFrom;
        if (woken) {
            handle(e);
            while (!closed && SDL_PollEvent(&e)) handle(e);
        }
        if (closed || loop.quitRequested()) break;
        loop.runDue();

        const double now = clock.nowMs();
        if (now - lastFrame >= frameMs - 0.5 && loop.takeFrameRequest()) {
            const double dt = (now - lastFrame) / 1000.0;
            const core::FrameTiming timing{.deltaSeconds = dt,
                                           .busySeconds = std::max(0.0, now - lastFrame - asleepMs) / 1000.0,
                                           .periodSeconds = frameMs / 1000.0,
                                           .startMs = now};
            lastFrame = now;
            asleepMs = 0;
            loop.runFrame(dt);
            if (root) {
                loop.dispatch([&] { root->drawFrame(timing); });
            } else {
                render::clearViewport(window.drawableWidth(), window.drawableHeight(), {0, 0, 0, 1}, false);
            }
            window.swap();
        }
    }
    if (root) loop.dispatch([&] { root->beforeExit(); });
    endProcess(closed ? 0 : loop.exitCode());
}

} // namespace host
