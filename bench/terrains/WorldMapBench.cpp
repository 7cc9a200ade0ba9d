// The world map's frame on the software renderer at 1280 x 720: the world terrain from the world
// map's camera of the original campaign, under the environment sun with its shadow map, SMAA off
// and on. BM_WorldMapFrame is the plain frame time; BM_WorldMapPasses waits for the GL after each
// pass and reports each pass's milliseconds per frame (shadow map, scene, multisample resolve,
// post chain, blit onto the window), wall-clock and CPU of all threads, so its total is a little
// above the plain frame's. BM_FocusRay and BM_RawEmbreeRay: the camera's focus ray and its
// reference.
// Run: build/bench/terrains/bench_worldmap
#include "bench/support/PassCounters.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/picking/Raycaster.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/models/ModelAssets.hpp"
#include "src/terrains/WorldTerrain.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/RTSControls.hpp"
#include "src/view/environment/Sun.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>

#include <embree3/rtcore.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <cstring>
#include <limits>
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
    game::SceneView view;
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
    bench_support::reportPasses(state, profile);
    game::CameraFocus::setTarget(nullptr);
}
BENCHMARK(BM_WorldMapPasses)->ArgNames({"smaa", "packedAo"})->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The focus ray against the world terrain as the camera casts it (Raycaster::nearest on the mesh:
// into the mesh's space, the tree's nearest hit, the point back in the world), over 256 views
// across the map, beside a raw Embree ray on a tree built the same way from the same triangles.
struct FocusRays {
    std::unique_ptr<WorldMap> map = std::make_unique<WorldMap>();
    std::vector<render::Ray> world;  // the camera's central ray from 256 places
    std::vector<render::Ray> local;  // the same in the mesh's space

    FocusRays() {
        prepareStores(false);
        if (!map->load()) return;
        map->frame();  // places the camera
        const render::Ray centre = map->view.camera().rayThrough({0, 0});
        auto& mesh = *map->terrain.mesh();
        mesh.updateWorldFromRoot();
        const glm::mat4 toLocal = glm::inverse(mesh.worldMatrix());
        for (int i = 0; i < 256; ++i) {
            const glm::vec3 shift(float(i % 16) * 48 - 360, 0, float(i / 16) * 48 - 360);
            const render::Ray r{centre.origin + shift, centre.direction};
            world.push_back(r);
            local.push_back({glm::vec3(toLocal * glm::vec4(r.origin, 1)), glm::normalize(glm::vec3(toLocal * glm::vec4(r.direction, 0)))});
        }
    }
};

FocusRays& focusRays() {
    static FocusRays f;
    return f;
}

void BM_FocusRay(benchmark::State& state) {
    auto& f = focusRays();
    if (f.world.empty()) return state.SkipWithError("the world terrain did not load");
    auto& mesh = *f.map->terrain.mesh();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const render::Ray& r = f.world[i++ & 255];
        hits += render::Raycaster(r.origin, r.direction).nearest(mesh).has_value();
    }
    state.counters["hitRate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_FocusRay)->Unit(benchmark::kMicrosecond);

void BM_RawEmbreeRay(benchmark::State& state) {
    auto& f = focusRays();
    if (f.world.empty()) return state.SkipWithError("the world terrain did not load");
    const render::Geometry& g = *f.map->terrain.mesh()->geometry;
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    RTCDevice device = rtcNewDevice(nullptr);
    RTCScene scene = rtcNewScene(device);
    rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_MEDIUM);
    rtcSetSceneFlags(scene, RTCSceneFlags(RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION | RTC_SCENE_FLAG_COMPACT));
    RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), g.positions.size()));
    std::memcpy(v, g.positions.data(), g.positions.size() * sizeof(glm::vec3));
    auto* idx = static_cast<std::uint32_t*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                    3 * sizeof(std::uint32_t), g.triangleCount()));
    std::memcpy(idx, g.indices.data(), g.indices.size() * sizeof(std::uint32_t));
    rtcCommitGeometry(geom);
    rtcAttachGeometry(scene, geom);
    rtcReleaseGeometry(geom);
    rtcCommitScene(scene);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const render::Ray& r = f.local[i++ & 255];
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray.org_x = r.origin.x;
        rh.ray.org_y = r.origin.y;
        rh.ray.org_z = r.origin.z;
        rh.ray.dir_x = r.direction.x;
        rh.ray.dir_y = r.direction.y;
        rh.ray.dir_z = r.direction.z;
        rh.ray.tfar = std::numeric_limits<float>::infinity();
        rh.ray.mask = 0xffffffffu;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }
    state.counters["hitRate"] = double(hits) / double(state.iterations());
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
}
BENCHMARK(BM_RawEmbreeRay)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
