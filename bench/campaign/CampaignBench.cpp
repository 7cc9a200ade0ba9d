// The original campaign on the software renderer at 1280 x 720, as the player sees it (the 3D view;
// the bars drawn over it are not counted):
// - one frame of region "dev" with a crowd of living, walking NPCs: the simulation's due ticks,
//   the walking, the visibility tests and the drawing, SMAA off and on, and its passes;
// - the simulation at x768 while the region is drawn without pause: the ticks it keeps per second;
// - one frame of the world map with its dwellings' lights and the two flags, SMAA off and on, and
//   its passes with the lights per chunk, on every chunk and hidden.
// The crowd is held alive by an action of zero strength for every need and desire (no stat
// drifts, so nobody starves, even at x768); the NPCs still decide and walk to the workshops.
// Run: build/bench/campaign/bench_campaign
// Frame times are wall-clock; the CPU column counts every thread of the process (the software
// renderer's too). `npcs` beside each figure is the number of NPCs alive at its end.
#include "bench/support/PassCounters.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/FrameProfile.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/campaigns/original/OriginalCampaign.hpp"
#include "src/entities/Factories.hpp"
#include "src/entities/Worlds.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <cmath>
#include <thread>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Services {
    render::HeadlessContext context{kWidth, kHeight};
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};

    // Lets the scene's models and textures land (the loading scene stands in until then).
    // Draws frames while the loads land: the world map is ready only once its view has sent the
    // terrain's big textures, which go up a band at a time in the frames it draws.
    void settle(game::SceneView& view, const game::OriginalCampaign& campaign) {
        for (int i = 0; i < 1200 && !campaign.ready(); ++i) {
            loader.waitForWorkers();
            loop.runDue();
            context.bindScreen();
            view.frame(1.0 / 60, {kWidth, kHeight, 1});
            context.finish();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

Services& services() {
    static Services s;
    return s;
}

// An action naming every need and desire with strength 0: the stats hold still.
game::Action stillAction() {
    game::Action a;
    for (auto name : game::NeedNames::kNames) a.effects.push_back({std::string(name), 0});
    for (auto name : game::DesireNames::kNames) a.effects.push_back({std::string(name), 0});
    return a;
}

// The campaign started with no NPCs of its own, then `count` held NPCs placed as its own are
// (whole coordinates from -8 to 7 in x and z of region "dev").
struct Crowd {
    game::SceneView view;
    std::unique_ptr<game::OriginalCampaign> campaign;

    Crowd(int count, const char* region, bool smaa, double multiplier) {
        state::resetStores();
        state::stores().settings.setDebug(false);
        state::stores().settings.setDebugUnits(0);
        state::stores().settings.setSmaa(smaa);
        state::stores().time.setTimeMultiplier(multiplier);
        game::OriginalCampaign::clearWorlds();
        core::seedRandom(5);
        auto& s = services();
        campaign = std::make_unique<game::OriginalCampaign>(game::OriginalCampaignDesc{.view = &view, .loader = &s.loader});
        const game::Action still = stillAction();
        for (int i = 0; i < count; ++i) {
            const double x = std::floor(core::random() * 16) - 8, z = std::floor(core::random() * 16) - 8;
            game::createNPC({.region = "dev", .position = {x, 0, z}, .action = still});
        }
        state::stores().region.setRegionId(region);
        campaign->npcs().rebuild();
        s.loop.runDue();
        s.settle(view, *campaign);
    }
    ~Crowd() {
        campaign.reset();
        game::OriginalCampaign::clearWorlds();
    }
    // Shader compilation, the big textures' uploads and the first shadow maps are not frame time:
    // frames until one costs less than half the one before it did, at most 30.
    void warmUp() {
        double last = 1e9;
        for (int i = 0; i < 30; ++i) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (i >= 3 && ms > last * 0.5) break;
            last = ms;
        }
    }
    // One displayed frame as the host runs it: the due timers, then the view's updates and drawing.
    void frame() {
        auto& s = services();
        s.loop.runDue();
        s.context.bindScreen();
        view.frame(1.0 / 60, {kWidth, kHeight, 1});
        s.context.finish();
    }
};

void report(benchmark::State& state, Crowd& crowd) {
    state.counters["npcs"] = double(game::NPCWorld().size());
    if (auto* r = crowd.view.renderer()) {
        state.counters["drawCalls"] = double(r->stats().drawCalls);
        state.counters["triangles"] = double(r->stats().triangles);
        state.counters["pointLights"] = double(r->stats().pointLights);
    }
}

// The benchmark's frames with each pass ended by a wait for the GL, reported pass by pass.
void profiledFrames(benchmark::State& state, Crowd& crowd) {
    render::FrameProfile profile;
    crowd.view.renderer()->settings().profile = &profile;
    for (auto _ : state) crowd.frame();
    crowd.view.renderer()->settings().profile = nullptr;
    bench_support::reportPasses(state, profile);
    report(state, crowd);
}

void BM_RegionDevFrame(benchmark::State& state) {
    Crowd crowd(int(state.range(0)), "dev", state.range(1) != 0, 1);
    if (!crowd.campaign->ready()) {
        state.SkipWithError("region \"dev\" did not load");
        return;
    }
    crowd.warmUp();
    for (auto _ : state) crowd.frame();
    report(state, crowd);
}
BENCHMARK(BM_RegionDevFrame)
    ->ArgNames({"npcs", "smaa"})
    ->ArgsProduct({{0, 8192}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Where a frame of region "dev" goes: the renderer's passes, each ended by a wait for the GL (so
// the frame is a little slower than above).
void BM_RegionDevPasses(benchmark::State& state) {
    Crowd crowd(int(state.range(0)), "dev", state.range(1) != 0, 1);
    if (!crowd.campaign->ready()) {
        state.SkipWithError("region \"dev\" did not load");
        return;
    }
    crowd.warmUp();
    profiledFrames(state, crowd);
}
BENCHMARK(BM_RegionDevPasses)
    ->ArgNames({"npcs", "smaa"})
    ->ArgsProduct({{0, 8192}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One wall-clock second per iteration of region "dev" drawn frame after frame at x768, where every
// NPC ticks each millisecond. One NPC without the action, whose only drifting need rises by 1e-6 a
// tick, counts the needs ticks done: 1000 a second means the simulation keeps up.
void BM_RegionDevSimulationAtX768(benchmark::State& state) {
    Crowd crowd(int(state.range(0)) - 1, "dev", false, 768);
    if (!crowd.campaign->ready()) {
        state.SkipWithError("region \"dev\" did not load");
        return;
    }
    auto probe = game::createNPC({.region = "dev", .position = {0, 0, 0}});
    probe->needs = game::Needs{};
    probe->desires = game::Desires{};
    probe->satisfaction = {0, 1};
    probe->health = {0, 1};
    probe->age = {0, 0};
    probe->needs[0] = {1e-6, 0};
    crowd.campaign->npcs().rebuild();
    crowd.warmUp();
    double ticks = 0, frames = 0, seconds = 0;
    for (auto _ : state) {
        const double before = probe->needs[0].current;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
            crowd.frame();
            ++frames;
        }
        // The last frame ends past the second: count over the time actually taken.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticks += (probe->needs[0].current - before) / 1e-6;
    }
    state.counters["ticks_per_s"] = ticks / seconds;
    state.counters["frames_per_s"] = frames / seconds;
    report(state, crowd);
}
BENCHMARK(BM_RegionDevSimulationAtX768)
    ->ArgName("npcs")
    ->Arg(8192)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Hides every point light of the view's scene (the dwellings' lamps): the same frame without them.
void hidePointLights(game::SceneView& view) {
    view.scene().traverse([](render::Node& n) {
        if (n.kind() == render::NodeKind::PointLight) n.visible = false;
    });
}

// The dwellings' point lights given to each chunk they reach (lights:2, as the game draws), to
// every chunk (lights:1, as it drew before the lists) and hidden (lights:0).
void BM_WorldMapFrame(benchmark::State& state) {
    Crowd crowd(6, "", state.range(0) != 0, 1);
    if (!crowd.campaign->ready()) {
        state.SkipWithError("the world map did not load");
        return;
    }
    if (state.range(1) == 0) hidePointLights(crowd.view);
    crowd.warmUp();
    crowd.view.renderer()->settings().pointLightLists = state.range(1) == 2;
    crowd.frame();
    for (auto _ : state) crowd.frame();
    report(state, crowd);
    state.counters["pointLitParts"] = double(crowd.view.renderer()->stats().pointLitParts);
}
BENCHMARK(BM_WorldMapFrame)
    ->ArgNames({"smaa", "lights"})
    ->ArgsProduct({{0, 1}, {1, 2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same world map frame drawn three ways in turn, frame after frame, in one loop: the lamps on
// the chunks they reach (as the game draws), on every chunk (as it drew before), and hidden. Other
// work on the machine then weighs on the three alike, so the ratios hold where the plain times of
// separate runs do not. Counters: milliseconds a frame (wall and CPU of all threads) of each way,
// and the ratios lists/none, everywhere/none and everywhere/lists.
void BM_WorldMapLightsInTurn(benchmark::State& state) {
    Crowd crowd(6, "", state.range(0) != 0, 1);
    if (!crowd.campaign->ready()) {
        state.SkipWithError("the world map did not load");
        return;
    }
    auto& settings = crowd.view.renderer()->settings();
    enum Way { Lists, Everywhere, None, Ways };
    // The lamps are looked up each time: a dwelling may rebuild its appearance, lamp included.
    auto set = [&](int way) {
        settings.pointLightLists = way == Lists;
        crowd.view.scene().traverse([&](render::Node& n) {
            if (n.kind() == render::NodeKind::PointLight) n.visible = way != None;
        });
    };
    for (int way = 0; way < Ways; ++way) {  // each way's programs built before the timing
        set(way);
        crowd.warmUp();
    }
    auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    double wall[Ways] = {}, cpu[Ways] = {};
    std::uint32_t lit[Ways] = {};
    for (auto _ : state) {
        for (int way = 0; way < Ways; ++way) {
            set(way);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = cpuNow();
            crowd.frame();
            cpu[way] += cpuNow() - cpuStart;
            wall[way] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            lit[way] = crowd.view.renderer()->stats().pointLitParts;
        }
    }
    set(Lists);
    const double n = double(state.iterations());
    const char* names[Ways] = {"lists", "everywhere", "none"};
    for (int way = 0; way < Ways; ++way) {
        state.counters[std::string(names[way]) + "_ms"] = 1000 * wall[way] / n;
        state.counters[std::string(names[way]) + "_cpu_ms"] = 1000 * cpu[way] / n;
        state.counters[std::string(names[way]) + "_litParts"] = double(lit[way]);
    }
    state.counters["lists_over_none"] = wall[Lists] / wall[None];
    state.counters["everywhere_over_none"] = wall[Everywhere] / wall[None];
    state.counters["everywhere_over_lists"] = wall[Everywhere] / wall[Lists];
    state.counters["lists_over_none_cpu"] = cpu[Lists] / cpu[None];
    state.counters["everywhere_over_lists_cpu"] = cpu[Everywhere] / cpu[Lists];
}
BENCHMARK(BM_WorldMapLightsInTurn)->ArgName("smaa")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The world map's passes (each ended by a wait for the GL) at `renderResolution` scale/100, with
// the dwellings' point lights given to each chunk they reach (lights:2, as the game draws), to
// every chunk (lights:1, as it drew before the lists) and without point lights (lights:0).
void BM_WorldMapPasses(benchmark::State& state) {
    Crowd crowd(6, "", state.range(0) != 0, 1);
    if (!crowd.campaign->ready()) {
        state.SkipWithError("the world map did not load");
        return;
    }
    state::stores().settings.setRenderResolution(double(state.range(2)) / 100);
    if (state.range(1) == 0) hidePointLights(crowd.view);
    crowd.warmUp();
    crowd.view.renderer()->settings().pointLightLists = state.range(1) == 2;
    crowd.frame();
    profiledFrames(state, crowd);
    state.counters["pointLitParts"] = double(crowd.view.renderer()->stats().pointLitParts);
    state.counters["chunksDrawn"] = double(crowd.view.renderer()->stats().chunksDrawn);
}
BENCHMARK(BM_WorldMapPasses)
    ->ArgNames({"smaa", "lights", "scale"})
    ->ArgsProduct({{0, 1}, {1, 2, 0}, {100}})
    ->Args({1, 2, 50})
    ->Args({1, 0, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
