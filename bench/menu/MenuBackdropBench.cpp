// Frame time of the main menu as the player first sees it, on the software renderer at 1280 x 720:
// the backdrop scene (cliff, wall, clouds, sun, cypresses, distant world) through its post chain,
// then the menu's interface drawn over it, SMAA off and on. Run: build/bench/menu/bench_backdrop
// Frame times are wall-clock; the CPU column counts every thread of the process (the software
// renderer's too). BM_MenuToggleFrames times showing and hiding the menu over a campaign.
#include "bench/support/PassCounters.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/FrameProfile.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/ui/Overlay.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/audio/SoundBank.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"
#include "src/stages/MenuStage.hpp"
#include "state/Stores.hpp"
#include "tests/support/WavFixture.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

std::vector<std::uint8_t> interfaceFont() {
    if (auto file = host::AssetTable::instance().read("/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf"))
        return std::move(file->bytes);
    return {};
}

struct Services {
    Services() { testing_audio::useDummyAudioDriver(); }
    render::HeadlessContext context{kWidth, kHeight};
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};
    ui::Overlay overlay{ui::OverlayDesc{.fontData = interfaceFont(),
                                        .fontSizes = {9, 16, 17.6f, 18.72f, 24, 32, 35.2f, 64},
                                        .fontSizesVh = {4},
                                        .headlessWidth = kWidth,
                                        .headlessHeight = kHeight,
                                        .headlessDraws = true}};
    audio::AudioDevice device;
    game::SoundBank sounds{host::AssetTable::instance()};

    // Lets the backdrop's loads land (they run on the loader's workers).
    void settle(game::SceneView& view, const game::MainMenuScene& scene) {
        for (int i = 0; i < 3000 && !scene.ready(); ++i) {
            loader.waitForWorkers();
            loop.runDue();
            view.runFrameUpdates(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

Services& services() {
    static Services s;
    return s;
}

// The menu over its loaded backdrop, SMAA as asked; `frame()` draws one whole frame and waits for it.
struct MenuFrame {
    explicit MenuFrame(bool smaa) {
        state::resetStores();
        state::stores().settings.setDebug(false);
        state::stores().settings.setSmaa(smaa);
        state::stores().init.setInitialized(true);
        state::stores().menu.setInMainMenu(true);
        scene = std::make_unique<game::MainMenuScene>(view, services().loader);
        services().settle(view, *scene);
    }
    void frame() {
        auto& s = services();
        s.context.bindScreen();
        view.frame(1.0 / 60, {kWidth, kHeight, 1});
        s.overlay.beginFrame(1.0 / 60);
        menu.draw({0, 0, float(kWidth), float(kHeight)});
        s.overlay.endFrame();
        s.context.finish();
    }
    game::SceneView view;
    game::MenuStage menu{services().sounds, [](int) {}};
    std::unique_ptr<game::MainMenuScene> scene;
};

void BM_MenuOverBackdrop(benchmark::State& state) {
    MenuFrame menu(state.range(0) != 0);
    if (!menu.scene->ready()) {
        state.SkipWithError("the backdrop did not load");
        return;
    }
    for (int i = 0; i < 3; ++i) menu.frame();  // shaders, uploads, the first shadow map, the menu's fade
    for (auto _ : state) menu.frame();
    if (auto* r = menu.view.renderer()) {
        state.counters["triangles"] = double(r->stats().triangles);
        state.counters["drawCalls"] = double(r->stats().drawCalls);
    }
}
BENCHMARK(BM_MenuOverBackdrop)->ArgName("smaa")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Where the frame goes: the renderer's passes, each ended by a wait for the GL (so the frame is a
// little slower than above). The menu's interface, drawn after them, is the rest of the frame.
void BM_MenuBackdropPasses(benchmark::State& state) {
    MenuFrame menu(state.range(0) != 0);
    if (!menu.scene->ready()) {
        state.SkipWithError("the backdrop did not load");
        return;
    }
    for (int i = 0; i < 3; ++i) menu.frame();
    render::FrameProfile profile;
    menu.view.renderer()->settings().profile = &profile;
    for (auto _ : state) menu.frame();
    menu.view.renderer()->settings().profile = nullptr;
    bench_support::reportPasses(state, profile);
}
BENCHMARK(BM_MenuBackdropPasses)->ArgName("smaa")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Showing and hiding the menu over a running campaign, as Escape and P do, with the backdrop loaded:
// each iteration is one toggle and the frame that follows it. Timed on the game thread: its wall
// time, and its own CPU time (the software renderer's rasteriser threads are not the game thread;
// the vertex work and the waits for the rasterisers are). With a campaign the backdrop redraws on
// demand, so a show draws it once and a hide draws nothing of it.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_MenuToggleFrames(benchmark::State& state) {
    MenuFrame menu(state.range(0) != 0);
    if (!menu.scene->ready()) {
        state.SkipWithError("the backdrop did not load");
        return;
    }
    auto& s = services();
    state::stores().campaign.setCampaignId("original");
    for (int i = 0; i < 3; ++i) menu.frame();
    double worstWall = 0, worstCpu = 0, showWall = 0, hideWall = 0;
    int shows = 0, hides = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadCpuMs();
        s.loop.dispatch([] {
            auto& m = state::stores().menu;
            m.setInMainMenu(!m->inMainMenu);
        });
        s.loop.runDue();
        const bool shown = game::MenuStage::shown();
        menu.view.setFrameloop(game::MenuStage::frameLoop());
        s.context.bindScreen();
        if (shown) menu.view.frame(1.0 / 60, {kWidth, kHeight, 1});
        s.overlay.beginFrame(1.0 / 60);
        if (shown) menu.menu.draw({0, 0, float(kWidth), float(kHeight)});
        s.overlay.endFrame();
        s.context.finish();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worstWall = std::max(worstWall, wall);
        worstCpu = std::max(worstCpu, threadCpuMs() - c0);
        (shown ? showWall : hideWall) += wall;
        ++(shown ? shows : hides);
    }
    state.counters["worst_frame_ms"] = worstWall;
    state.counters["worst_game_thread_cpu_ms"] = worstCpu;
    state.counters["show_frame_ms"] = shows ? showWall / shows : 0;
    state.counters["hide_frame_ms"] = hides ? hideWall / hides : 0;
    state.counters["backdrop_redraws"] = double(menu.view.redraws());
    state::stores().campaign.setCampaignId("");
}
BENCHMARK(BM_MenuToggleFrames)->ArgName("smaa")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
