// The world map's frame on the software renderer at 1280 x 720: the world terrain from the world
// map's camera of the original campaign, under the environment sun with its shadow map, SMAA off
// and on. BM_WorldMapFrame is the plain frame time; BM_WorldMapPasses waits for the GL after each
// pass and reports each pass's milliseconds per frame (shadow map, scene, multisample resolve,
// post chain, blit onto the window), wall-clock and CPU of all threads, so its total is a little
// above the plain frame's.
// Run: build/bench/terrains/bench_worldmap
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/common/cameras/CameraFocus.hpp"
#include "src/common/cameras/RTSCamera.hpp"
#include "src/common/canvases/RenderCanvas.hpp"
#include "src/common/controls/RTSControls.hpp"
#include "src/common/environment/Sun.hpp"
#include "src/common/models/ModelAssets.hpp"
#include "src/game/terrain/WorldTerrain.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Services {
    // Like the game's window: not multisampled, so a view without SMAA resolves its own samples.
    render::HeadlessContext context{kWidth, kHeight, 0};
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};
};

Services& services() {
    static Services s;
    return s;
}

// The world map as the original campaign sets it up, minus sounds and flags.
struct WorldMap {
    game::RenderCanvas view;
    game::RTSCamera camera{view, {.position = glm::vec3(128, 128, -128), .zoom = 10, .near = -2048}};
    game::RTSControls controls{view, {.enableZoom = false}};
    game::Sun sun{view};
    game::WorldTerrain terrain{view.scene(), services().loader};

    bool load() {
        auto& s = services();
        for (int i = 0; i < 200 && !terrain.ready(); ++i) {
            s.loader.waitForWorkers();
            s.loop.runDue();
        }
        return terrain.ready();
    }
    void frame() {
        services().context.bindScreen();
        view.frame(1.0 / 60, {kWidth, kHeight, 1});
    }
};

void prepareStores(bool smaa) {
    state::resetStores();
    state::stores().settings.setDebug(false);
    state::stores().settings.setSmaa(smaa);
}

void BM_WorldMapFrame(benchmark::State& state) {
    auto& ctx = services().context;
    prepareStores(state.range(0) != 0);
    WorldMap map;
    if (!map.load()) return state.SkipWithError("the world terrain did not load");
    for (int i = 0; i < 2; ++i) map.frame();  // shader compilation, uploads, the first shadow map
    ctx.finish();
    for (auto _ : state) {
        map.frame();
        ctx.finish();
    }
    state.counters["triangles"] = double(map.view.renderer()->stats().triangles);
    game::CameraFocus::setTarget(nullptr);
}
BENCHMARK(BM_WorldMapFrame)->ArgName("smaa")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WorldMapPasses(benchmark::State& state) {
    auto& ctx = services().context;
    prepareStores(state.range(0) != 0);
    WorldMap map;
    if (!map.load()) return state.SkipWithError("the world terrain did not load");
    if (state.range(1) == 0) {
        // For comparison: the occlusion read from its own map instead of the normal map's alpha.
        auto separate = std::make_shared<render::StandardMaterial>(
            static_cast<const render::StandardMaterial&>(*map.terrain.mesh()->material));
        auto& loader = services().loader;
        separate->aoInNormalAlpha = false;
        separate->normalMap = game::textureFor(*loader.texture(game::WorldTerrain::kNormal)->value(), {.flipY = false});
        separate->aoMap = game::textureFor(*loader.texture(game::WorldTerrain::kAo)->value(), {.flipY = false});
        map.terrain.mesh()->material = separate;
    }
    for (int i = 0; i < 2; ++i) map.frame();
    ctx.finish();
    render::FrameProfile profile;
    map.view.renderer()->settings().profile = &profile;
    for (auto _ : state) {
        map.frame();
        ctx.finish();
    }
    map.view.renderer()->settings().profile = nullptr;
    const double n = double(state.iterations());
    for (std::size_t i = 0; i < render::FrameProfile::kPasses; ++i) {
        const std::string name(render::FrameProfile::kNames[i]);
        state.counters[name + "_ms"] = 1000 * profile.seconds(render::FramePass(i)) / n;
        state.counters[name + "_cpu_ms"] = 1000 * profile.cpuSeconds(render::FramePass(i)) / n;
    }
    game::CameraFocus::setTarget(nullptr);
}
BENCHMARK(BM_WorldMapPasses)->ArgNames({"smaa", "packedAo"})->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
