// Frame times of the loading scene and of a world-sized terrain grid on the software renderer, and
// the ray-cast tree of that grid. Run: build/bench/render/bench_render
// Frame times are wall-clock; the CPU column is the work of all the process's threads (the
// software renderer's included), which stays meaningful when other programs share the cores.
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/picking/MeshBvh.hpp"
#include "engine/render/picking/Raycaster.hpp"
#include "src/loading/CanvasLoading.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/RTSControls.hpp"
#include "src/view/environment/Sun.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

render::HeadlessContext& context() {
    static render::HeadlessContext c(kWidth, kHeight);
    return c;
}

// 1024 x 1024 vertices over 1024 x 1024 world units around the origin, gently rolling: about
// 2 million triangles, the size of the world terrain.
std::shared_ptr<render::Geometry> terrainGrid() {
    static std::shared_ptr<render::Geometry> g = [] {
        constexpr int n = 1024;
        auto geo = std::make_shared<render::Geometry>();
        geo->positions.reserve(std::size_t(n) * n);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const float fx = float(x) - n / 2.0f, fz = float(z) - n / 2.0f;
                geo->positions.emplace_back(fx, 4 * std::sin(fx * 0.05f) * std::cos(fz * 0.043f), fz);
                geo->uvs.emplace_back(float(x) / (n - 1), float(z) / (n - 1));
            }
        geo->indices.reserve(std::size_t(n - 1) * (n - 1) * 6);
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x) {
                const std::uint32_t a = std::uint32_t(z * n + x), b = a + n, c = b + 1, d = a + 1;
                geo->indices.insert(geo->indices.end(), {a, b, d, b, c, d});
            }
        return geo;
    }();
    return g;
}

void drawFrames(benchmark::State& state, game::SceneView& view) {
    auto& ctx = context();
    // Warm-up: shader compilation, uploads and the first shadow map are not frame time.
    for (int i = 0; i < 2; ++i) {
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
        state.counters["chunksCulled"] = double(r->stats().chunksCulled);
        state.counters["shadowReceivers"] = double(r->stats().shadowReceivers);
    }
}

void BM_LoadingScene(benchmark::State& state) {
    context();
    state::resetStores();
    state::stores().settings.setDebug(false);
    state::stores().settings.setSmaa(state.range(0) != 0);
    game::SceneView view;
    game::CanvasLoading loading(view);
    drawFrames(state, view);
}
BENCHMARK(BM_LoadingScene)->ArgName("smaa")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WorldGrid(benchmark::State& state) {
    context();
    state::resetStores();
    state::stores().settings.setDebug(false);
    state::stores().settings.setSmaa(state.range(0) != 0);
    game::SceneView view;
    game::Sun sun(view);
    game::RTSCamera camera(view, {.position = glm::vec3(128, 128, -128), .zoom = 10, .near = -2048});
    game::RTSControls controls(view, {.enableZoom = false});
    auto material = std::make_shared<render::StandardMaterial>();
    material->flatShading = true;
    material->color = glm::vec3(0.3f, 0.5f, 0.2f);
    auto grid = std::make_shared<render::Mesh>(terrainGrid(), material);
    grid->receiveShadow = true;
    view.scene().add(grid);
    if (state.range(1) != 0) {
        // A building-sized caster in view: the grid then pays for its shadow lookups.
        auto building = std::make_shared<render::Mesh>(render::makeBox(10, 10, 10), material);
        building->position = glm::vec3(0, 9, 0);
        building->castShadow = true;
        view.scene().add(building);
    }
    game::CameraFocus::setTarget(grid);
    drawFrames(state, view);
    game::CameraFocus::setTarget(nullptr);
}
BENCHMARK(BM_WorldGrid)->ArgNames({"smaa", "caster"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_GridTreeBuild(benchmark::State& state) {
    auto g = terrainGrid();
    for (auto _ : state) {
        render::MeshBvh tree(*g);
        benchmark::DoNotOptimize(&tree);
    }
    state.counters["triangles"] = double(g->triangleCount());
}
BENCHMARK(BM_GridTreeBuild)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);

// The focus ray of the world map's camera, cast every frame, and scattered rays for comparison.
void BM_GridRay(benchmark::State& state) {
    auto g = terrainGrid();
    auto mesh = std::make_shared<render::Mesh>(g, std::make_shared<render::BasicMaterial>());
    mesh->updateMatrixWorld();
    g->bvh();
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-500, 500);
    std::vector<render::Raycaster> rays;
    for (int i = 0; i < 1024; ++i)
        rays.emplace_back(glm::vec3(u(rng), 200, u(rng)), glm::normalize(glm::vec3(-1, -1.4f, 1)));
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        hits += rays[i++ & 1023].nearest(*mesh).has_value();
    }
    state.counters["hitRate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_GridRay)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
