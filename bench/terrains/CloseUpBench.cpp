// Frame times of the close-up terrain on the software renderer at 1280 x 720: the terrain alone
// with its zoom-blended material at the start zoom 80 (no sky, no SMAA), and the whole close-up
// test at its start view with SMAA off and on. Run: build/bench/terrains/bench_closeup
// Frame times are wall-clock; the CPU column counts every thread of the process (the software
// renderer's too).
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "host/app/HostServices.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/campaigns/closeup/CloseUpCampaign.hpp"
#include "src/entities/Worlds.hpp"
#include "src/packages/PackageServices.hpp"
#include "src/terrains/MeshTerrain.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/environment/Sun.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Services {
    render::HeadlessContext context{kWidth, kHeight};
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};
    host::HostServices host{loop, VELLORIAN_BIN_DIR};
    game::PackageServices packages{loop, host, &host::AssetTable::instance()};

    // Lets loads and package readings land until `ready` holds (and a little longer, for the
    // package's far maps, which arrive after the terrain is drawable).
    template <class Ready>
    void settle(game::SceneView& view, Ready ready) {
        for (int i = 0; i < 40 || (i < 1200 && !ready()); ++i) {
            loader.waitForWorkers();
            host.waitForReads();
            packages.waitForWorkers();
            loop.runDue();
            view.runFrameUpdates(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

Services& services() {
    static Services s;
    return s;
}

void drawFrames(benchmark::State& state, game::SceneView& view) {
    auto& ctx = services().context;
    for (int i = 0; i < 2; ++i) {  // shader compilation, uploads and the first shadow map
        ctx.bindScreen();
        view.frame(1.0 / 60, {kWidth, kHeight, 1});
    }
    ctx.finish();
    for (auto _ : state) {
        ctx.bindScreen();
        view.frame(1.0 / 60, {kWidth, kHeight, 1});
        ctx.finish();
    }
    if (auto* r = view.renderer()) {
        state.counters["triangles"] = double(r->stats().triangles);
        state.counters["drawCalls"] = double(r->stats().drawCalls);
    }
}

void prepareStores(bool smaa) {
    state::resetStores();
    state::stores().settings.setDebug(false);
    state::stores().settings.setSmaa(smaa);
    game::CameraZoom::setZoom(80);
}

void BM_CloseUpTerrainAtZoom80(benchmark::State& state) {
    auto& s = services();
    prepareStores(false);
    game::SceneView view;
    game::Sun sun(view);
    game::RTSCamera camera(view, {.position = glm::vec3(-73, 125, 73)});
    game::MeshTerrain terrain(view, s.loader, {.size = 1024, .packageTexture = game::packageTextures(&s.packages.context())});
    s.settle(view, [&] { return terrain.ready(); });
    if (!terrain.ready()) {
        state.SkipWithError("the close-up terrain did not load");
        return;
    }
    state.counters["zoomInput"] = terrain.blend()->zoomInput();
    drawFrames(state, view);
}
BENCHMARK(BM_CloseUpTerrainAtZoom80)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_CloseUpTestStartView(benchmark::State& state) {
    auto& s = services();
    prepareStores(state.range(0) != 0);
    game::SceneView view;
    {
        game::CloseUpCampaign campaign(view, s.loader, &s.packages.context());
        s.settle(view, [&] { return campaign.ready(); });
        if (!campaign.ready()) {
            state.SkipWithError("the close-up test did not load");
            return;
        }
        drawFrames(state, view);
    }
    game::SiteWorld().clear();
}
BENCHMARK(BM_CloseUpTestStartView)->ArgName("smaa")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
