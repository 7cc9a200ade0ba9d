// soakdriver: the real game for a long run at full load, without a player. It builds the game root
// with the real stores on a real window (run it under Xvfb), then drives the stores on the game's
// own event loop as the menu and the campaign bar would: the original campaign with `debugUnits`
// NPCs at x768, region "dev" open and drawn, restarted every minute so the population stays up,
// the world map and the menu shown now and then. Once a second it writes a CSV row of resident
// memory, frame times, living NPCs and the machine's load average.
//
//   soakdriver <seconds> <csv> [units]
//
// Exit code 0 when every restart left exactly one set of the campaign's entities, 1 otherwise.
#include "engine/core/EventLoop.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Window.hpp"
#include "host/app/AppConfig.hpp"
#include "host/app/HostServices.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/entities/Worlds.hpp"
#include "src/main/GameRoot.hpp"
#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kSpeed = 768;
constexpr double kRestartMs = 60'000, kSampleMs = 1'000;
constexpr double kWorldMapEveryMs = 20'000, kWorldMapForMs = 4'000;
constexpr double kMenuEveryMs = 30'000, kMenuForMs = 3'000;
// One set of the campaign's sites and workshops (they never die, unlike the NPCs).
constexpr std::size_t kSites = 4, kWorkshops = 3;

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The machine's one-minute load average: the frame times mean little without it on a shared machine.
double loadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    loadavg >> load;
    return load;
}

// Frame figures gathered between two samples.
struct FrameWindow {
    int frames = 0;
    double costSumMs = 0, costMaxMs = 0, gapMaxMs = 0;
    void add(double costMs, double gapMs) {
        ++frames;
        costSumMs += costMs;
        costMaxMs = std::max(costMaxMs, costMs);
        gapMaxMs = std::max(gapMaxMs, gapMs);
    }
};

class Soak {
public:
    Soak(core::EventLoop& loop, double seconds, const std::string& csvPath, int units)
        : loop_(loop), seconds_(seconds), units_(units), csv_(csvPath) {
        csv_ << "seconds,rss_mb,frames,frame_mean_ms,frame_max_ms,frame_gap_max_ms,living_npcs,view,menu,load1\n";
    }

    bool csvOk() const { return bool(csv_); }
    bool allRestartsWhole() const { return restartFailures_ == 0; }
    int restarts() const { return restarts_; }
    double maxGapMs() const { return maxGapMs_; }

    void begin() {
        start_ = loop_.nowMs();
        auto& s = state::stores();
        s.settings.setDebugUnits(units_);
        s.init.setInitialized(true);
        startCampaign();
        timers_.push_back(loop_.setInterval(kSampleMs, [this] { sample(); }));
        timers_.push_back(loop_.setInterval(kRestartMs, [this] { restart(); }));
        timers_.push_back(loop_.setInterval(kWorldMapEveryMs, [this] {
            state::stores().region.setRegionId("");
            timers_.push_back(loop_.setTimeout(kWorldMapForMs, [] { state::stores().region.setRegionId("dev"); }));
        }));
        timers_.push_back(loop_.setInterval(kMenuEveryMs, [this] {
            state::stores().menu.setInMainMenu(true);
            timers_.push_back(loop_.setTimeout(kMenuForMs, [] { state::stores().menu.setInMainMenu(false); }));
        }));
        timers_.push_back(loop_.setTimeout(seconds_ * 1000.0, [this] { loop_.quit(allRestartsWhole() ? 0 : 1); }));
    }

    void frameDrawn(double costMs, double gapMs) {
        window_.add(costMs, gapMs);
        // The first frames build the stages and decode the models: a stall there is loading, not play.
        if (loop_.nowMs() - start_ > 10'000) maxGapMs_ = std::max(maxGapMs_, gapMs);
    }

private:
    void startCampaign() {
        auto& s = state::stores();
        s.campaign.setCampaignId("original");
        s.menu.setInMainMenu(false);
        s.region.setRegionId("dev");
        // The campaign's start sets its clock to x1; the soak runs at the top speed.
        loop_.post([] { state::stores().time.setTimeMultiplier(kSpeed); });
    }

    // A campaign ends when its id goes away; choosing it again starts it afresh. Each step is its own
    // batch, as a player's clicks would be.
    void restart() {
        state::stores().campaign.setCampaignId("");
        loop_.post([this] {
            startCampaign();
            loop_.post([this] { checkOneSet(); });
        });
    }

    void checkOneSet() {
        ++restarts_;
        const std::size_t npcs = game::NPCWorld().size(), sites = game::SiteWorld().size(),
                          workshops = game::WorkshopWorld().size();
        const bool whole = npcs > 0 && npcs <= std::size_t(units_) && sites == kSites && workshops == kWorkshops;
        if (!whole) ++restartFailures_;
        spdlog::info("soak restart {}: {} NPCs, {} sites, {} workshops{}", restarts_, npcs, sites, workshops,
                     whole ? "" : " -- not exactly one set");
    }

    void sample() {
        const auto& s = state::stores();
        const double meanMs = window_.frames ? window_.costSumMs / window_.frames : 0.0;
        char row[256];
        std::snprintf(row, sizeof row, "%.1f,%.1f,%d,%.2f,%.2f,%.2f,%zu,%s,%d,%.2f\n", (loop_.nowMs() - start_) / 1000.0,
                      residentMb(), window_.frames, meanMs, window_.costMaxMs, window_.gapMaxMs,
                      game::NPCWorld().size(), s.region->regionId.empty() ? "world" : "region",
                      s.menu->inMainMenu ? 1 : 0, loadAverage());
        csv_ << row << std::flush;
        window_ = {};
    }

    core::EventLoop& loop_;
    double seconds_;
    int units_;
    std::ofstream csv_;
    std::vector<core::Timer> timers_;
    FrameWindow window_;
    double start_ = 0, maxGapMs_ = 0;
    int restarts_ = 0, restartFailures_ = 0;
};

platform::WindowDesc soakWindow() {
    const auto& w = host::kAppConfig.window;
    return platform::WindowDesc{
        .label = std::string(w.label),
        .title = std::string(w.title) + " (soak)",
        .width = static_cast<int>(w.width),
        .height = static_cast<int>(w.height),
        .fullscreen = w.fullscreen,
        .resizable = w.resizable,
        .visible = true,
        .focused = w.focused,
    };
}

int run(double seconds, const std::string& csvPath, int units) {
    core::SteadyClock clock;
    core::EventLoop loop(clock);
    loop.setDispatchScope([](const core::Task& task) {
        state::Batch batch;
        task();
    });
    // The settings record goes where the game keeps it (point XDG_DATA_HOME elsewhere to spare yours).
    const auto dataFolder = platform::userDataFolder(std::string(host::kAppConfig.identifier));
    platform::FileKeyValueStore storage(dataFolder);
    state::stores().settings.attachStorage(&storage);

    host::HostServices services(loop, host::executableFolder());
    platform::Window window(soakWindow());
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    loop.setWakeup([wakeEvent] {
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    });
    game::HostContext context{loop, window, services, host::AssetTable::instance()};
    std::unique_ptr<game::GameRoot> root = game::createGameRoot(context);

    Soak soak(loop, seconds, csvPath, units);
    if (!soak.csvOk()) {
        std::fprintf(stderr, "soakdriver: cannot write %s\n", csvPath.c_str());
        return 2;
    }
    loop.dispatch([&] { soak.begin(); });

    // The host's loop, without pacing: the soak wants every frame the machine can give.
    double lastFrame = clock.nowMs(), lastShown = lastFrame;
    bool closed = false;
    while (!closed && !loop.quitRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) closed = true;
            else if (e.type != wakeEvent) loop.dispatch([&] { root->handleEvent(e); });
        }
        loop.runDue();
        if (loop.quitRequested()) break;
        const double begin = clock.nowMs();
        loop.takeFrameRequest();
        const double dt = (begin - lastFrame) / 1000.0;
        loop.runFrame(dt);
        // No display period: the soak draws as fast as it can, so the views keep their scale.
        loop.dispatch([&] { root->drawFrame(core::FrameTiming{.deltaSeconds = dt, .startMs = begin}); });
        window.swap();
        const double end = clock.nowMs();
        soak.frameDrawn(end - begin, end - lastShown);
        lastFrame = begin;
        lastShown = end;
    }
    root.reset();
    spdlog::info("soak ended: {} restarts, longest frame gap after loading {:.1f} ms", soak.restarts(), soak.maxGapMs());
    return closed ? 1 : loop.exitCode();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: soakdriver <seconds> <csv> [units]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int units = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, state::kMaxDebugUnits) : state::kMaxDebugUnits;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "soakdriver: the time must be a positive number of seconds\n");
        return 2;
    }
    return run(seconds, argv[2], units);
}
