// The world map's terrain from request to drawable, as the game loads it while the loading cube
// turns: model read and decoded, the ray-cast tree and the packed normal-and-occlusion map made on
// a worker, the three textures read and decoded, and the two the material draws with uploaded in
// bands, frame by frame. Frames are paced at 60 Hz like the game's display, and each is timed
// with the game thread's own work between frames (results handed over from the workers).
//
// Beside it, measured in the same run on the same data, the raw library times of that work, one
// after another on this thread: the embedded table's Brotli reads, the glTF/Draco decode, the
// Embree build over the same shared arrays, the JPEG/PNG decodes and whole GL uploads with
// mipmaps. `vs_raw` is drawable / raw sum.
//
// The loaded terrain stays cached for the run, so one process measures one load. Run:
//   build/bench/terrains/bench_worldload --workers=1
//   build/bench/terrains/bench_worldload --workers=2
#include "engine/assets/Image.hpp"
#include "engine/assets/Model.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/headless/SharedUploadContext.hpp"
#include "engine/render/picking/MeshBvh.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/campaigns/original/WorldScene.hpp"
#include "src/loading/CanvasLoading.hpp"
#include "src/models/ModelAssets.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
int workers = 1;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Raw {
    double read = 0, model = 0, tree = 0, images = 0, upload = 0;
    double sum() const { return read + model + tree + images + upload; }
};

double rawTreeMs(const render::Geometry& g) {
    const auto t = Clock::now();
    RTCDevice device = rtcNewDevice(nullptr);
    RTCScene scene = rtcNewScene(device);
    rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_MEDIUM);
    rtcSetSceneFlags(scene, RTCSceneFlags(RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION | RTC_SCENE_FLAG_COMPACT));
    RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, g.positions.data(), 0,
                               sizeof(glm::vec3), g.positions.size());
    rtcSetSharedGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, g.indices.data(), 0,
                               3 * sizeof(std::uint32_t), g.triangleCount());
    rtcCommitGeometry(geom);
    rtcAttachGeometry(scene, geom);
    rtcReleaseGeometry(geom);
    rtcCommitScene(scene);
    const double ms = msSince(t);
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
    return ms;
}

// A whole upload the way the GL is fastest at it here: immutable storage, one sub-image, mipmaps.
double rawUploadMs(const render::TextureDesc& d) {
    const auto t = Clock::now();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    int levels = 1;
    while ((std::max(d.width, d.height) >> levels) > 0) ++levels;
    glTexStorage2D(GL_TEXTURE_2D, levels, d.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, d.width, d.height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, d.width, d.height, d.channels == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE,
                    d.shared.get());
    glGenerateMipmap(GL_TEXTURE_2D);
    glFinish();
    const double ms = msSince(t);
    glDeleteTextures(1, &name);
    return ms;
}

Raw measureRaw(const game::WorldTerrain& terrain) {
    Raw raw;
    const auto& table = host::AssetTable::instance();
    auto timed = [](double& into, auto&& work) {
        const auto t = Clock::now();
        work();
        into += msSince(t);
    };
    std::optional<assets::AssetFile> model;
    timed(raw.read, [&] { model = table.read(game::WorldTerrain::kModel); });
    timed(raw.model, [&] { benchmark::DoNotOptimize(assets::decodeGltf(model->bytes)); });
    for (auto key : {game::WorldTerrain::kAlbedo, game::WorldTerrain::kNormal, game::WorldTerrain::kAo}) {
        std::optional<assets::AssetFile> file;
        timed(raw.read, [&] { file = table.read(key); });
        timed(raw.images, [&] { benchmark::DoNotOptimize(assets::decodeImage(file->bytes)); });
    }
    raw.tree = rawTreeMs(*terrain.mesh()->geometry);
    for (const auto& texture : terrain.textures()) raw.upload += rawUploadMs(texture->desc());
    return raw;
}

// Request to drawable, with the loading scene's frames; one iteration (see the top of the file).
void BM_WorldTerrainToDrawable(benchmark::State& state) {
    render::HeadlessContext context{kWidth, kHeight, 0};
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop, {.workers = workers}};
    state::resetStores();
    state::stores().settings.setSmaa(false);
    for (auto _ : state) {
        game::SceneView view;
        auto root = std::make_shared<render::Node>();
        root->visible = false;
        view.scene().add(root);
        auto loading = std::make_unique<game::CanvasLoading>(view);
        auto frame = [&] {
            context.bindScreen();
            view.frame(1.0 / 60, {kWidth, kHeight, 1});
            context.finish();
        };
        frame();  // the loading scene's shaders, before the request
        const double rssBefore = residentMiB();
        const auto requested = Clock::now();
        game::WorldScene scene(view, *root, loader, nullptr);
        double longest = 0;
        int frames = 0, slow = 0;
        const auto period = std::chrono::microseconds(16667);
        auto next = Clock::now();
        while (!scene.ready() && msSince(requested) < 60000) {
            const auto t = Clock::now();
            loop.runDue();
            frame();
            const double took = msSince(t);
            longest = std::max(longest, took);
            slow += took > 50 ? 1 : 0;
            ++frames;
            next += period;
            if (Clock::now() < next) std::this_thread::sleep_until(next);
            else next = Clock::now();
        }
        const double drawable = msSince(requested);
        if (!scene.ready()) return state.SkipWithError("the world terrain did not load within a minute");
        // The first frame that shows it (its 2 M-triangle geometry goes up with this frame).
        loading.reset();
        root->visible = true;
        const auto shown = Clock::now();
        frame();
        const double firstShown = msSince(shown);
        state.SetIterationTime(drawable / 1000);

        const Raw raw = measureRaw(scene.terrain());
        state.counters["drawable_ms"] = drawable;
        state.counters["loading_frames"] = frames;
        state.counters["longest_loading_frame_ms"] = longest;
        state.counters["loading_frames_over_50ms"] = slow;
        state.counters["first_shown_frame_ms"] = firstShown;
        state.counters["raw_read_ms"] = raw.read;
        state.counters["raw_model_ms"] = raw.model;
        state.counters["raw_tree_ms"] = raw.tree;
        state.counters["raw_images_ms"] = raw.images;
        state.counters["raw_upload_ms"] = raw.upload;
        state.counters["raw_sum_ms"] = raw.sum();
        state.counters["vs_raw"] = drawable / raw.sum();
        state.counters["rss_growth_MiB"] = residentMiB() - rssBefore;
        state.counters["workers"] = workers;
    }
    game::CameraFocus::setTarget(nullptr);
}
BENCHMARK(BM_WorldTerrainToDrawable)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What sharing the cached arrays saves: the tree over the loaded terrain built reading them in
// place and built over its own copy; resident memory growth of each, and the copy's bytes.
void BM_WorldTreeMemory(benchmark::State& state) {
    const bool share = state.range(0) != 0;
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};
    auto model = loader.model(game::WorldTerrain::kModel);
    while (model->state() == assets::LoadState::Pending) {
        loader.waitForWorkers();
        loop.runDue();
    }
    auto geometry = game::geometryFor(model, game::WorldTerrain::kNode);
    if (!geometry) return state.SkipWithError("the world model did not load");
    for (auto _ : state) {
        const double before = residentMiB();
        render::MeshBvh tree(*geometry, {.shareGeometry = share});
        state.counters["rss_growth_MiB"] = residentMiB() - before;
        state.counters["copied_MiB"] = double(tree.copiedBytes()) / (1024.0 * 1024.0);
        state.counters["shared"] = tree.sharesGeometry() ? 1 : 0;
    }
}
BENCHMARK(BM_WorldTreeMemory)->ArgName("share")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Our own flag first: Google Benchmark refuses flags it does not know.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--workers=", 10) == 0) workers = std::max(1, std::atoi(argv[i] + 10));
        else argv[kept++] = argv[i];
    }
    argc = kept;
    // As the game does: big textures go up on their own thread.
    render::setUploadContextFactory(render::sharedUploadContexts());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
