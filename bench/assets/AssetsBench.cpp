// Heavy assets: decompressing an entry from the embedded table and decoding it, beside the plain
// library decode of the same bytes in the same run; and the menu backdrop's twelve assets loaded
// with one worker against two. At the end a summary prints the table's overhead per asset.
#include "engine/assets/AssetLoader.hpp"
#include "engine/assets/Image.hpp"
#include "engine/assets/Model.hpp"
#include "engine/assets/ModelSimplify.hpp"
#include "engine/core/EventLoop.hpp"
#include "host/assettable/AssetTable.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace {

struct Heavy {
    const char* name;
    const char* key;
    bool model;
};

constexpr Heavy kHeavy[] = {
    {"world_albedo_jpg_8192", "/assets/world_01b_Albedo-DzqBMgyE.jpg", false},
    {"cliff_albedo_jpg_8192", "/assets/mainmenucliff_Albedo-u4wL1cFc.jpg", false},
    {"world_normal_png_4096", "/assets/world_01b_Normal-CK1PCR1e.png", false},
    {"world_ao_png_4096", "/assets/world_01b_AO-DJnfNIeK.png", false},
    {"cliff_normal_png_4096", "/assets/mainmenucliff_Normal-CTBqz8nE.png", false},
    {"cliff_ao_png_4096", "/assets/mainmenucliff_AO-BlAMXWOD.png", false},
    {"world_model_2M_triangles", "/assets/world_01b-DwRYGxcn.gltf", true},
};

const host::AssetTable& table() { return host::AssetTable::instance(); }

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void decode(const Heavy& h, std::span<const std::uint8_t> bytes, assets::Image& reuse) {
    if (h.model) {
        auto m = assets::decodeGltf(bytes);
        if (!std::holds_alternative<assets::Model>(m)) throw std::runtime_error("model does not decode");
        benchmark::DoNotOptimize(m);
        return;
    }
    auto img = assets::decodeImage(bytes, std::move(reuse));
    if (!std::holds_alternative<assets::Image>(img)) throw std::runtime_error("image does not decode");
    reuse = std::get<assets::Image>(std::move(img));  // the next round decodes into the same buffer
}

void BM_Raw(benchmark::State& state, const Heavy* h) {
    const auto bytes = table().read(h->key).value().bytes;
    assets::Image reuse;
    for (auto _ : state) decode(*h, bytes, reuse);
}

void BM_Table(benchmark::State& state, const Heavy* h) {
    assets::Image reuse;
    for (auto _ : state) {
        const auto file = table().read(h->key);
        decode(*h, file.value().bytes, reuse);
    }
}

// The menu backdrop: the cliff, the distant world and the cypress, each model with its textures.
void BM_MenuBackdrop(benchmark::State& state) {
    static constexpr const char* kModels[] = {"/assets/maincliff-Bnq6fqMR.gltf", "/assets/world_01b-DwRYGxcn.gltf",
                                              "/assets/cypresstree_00c-DTT0QiDb.gltf"};
    static constexpr const char* kTextures[] = {
        "/assets/mainmenucliff_Albedo-u4wL1cFc.jpg", "/assets/mainmenucliff_Normal-CTBqz8nE.png",
        "/assets/mainmenucliff_AO-BlAMXWOD.png",     "/assets/world_01b_Albedo-DzqBMgyE.jpg",
        "/assets/world_01b_Normal-CK1PCR1e.png",     "/assets/world_01b_AO-DJnfNIeK.png",
        "/assets/Material.001_Albedo-BFX48ARt.jpg",  "/assets/Material.001_Normal-CWlgXGLt.png",
        "/assets/Material.001_AO-CHgD3xve.png"};
    core::ManualClock clock;
    core::EventLoop loop(clock);
    // CPU time of the whole process (all workers) over wall time: how many cores the load kept
    // busy. It shows whether the workers ran side by side even when other programs share the cores.
    double cpuSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        assets::AssetLoader loader(table(), loop, {.workers = static_cast<int>(state.range(0))});
        std::vector<assets::ModelHandle> models;
        std::vector<assets::TextureHandle> textures;
        // Biggest first, as the game asks for them: the preload starts the models at once.
        for (const char* k : kModels) models.push_back(loader.model(k));
        for (const char* k : kTextures) textures.push_back(loader.texture(k));
        loader.waitForWorkers();
        loop.runDue();
        for (auto& m : models) if (!m->ready()) state.SkipWithError("a model failed");
        for (auto& t : textures) if (!t->ready()) state.SkipWithError("a texture failed");
        cpuSeconds += processCpuSeconds() - cpu0;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    state.counters["busy_cores"] = cpuSeconds / wallSeconds;
}

// Keeps every run's time so the summary can set each table decode beside its raw decode.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
                cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
            }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Decoding runs on the benchmark's own thread, so its CPU time is the fair measure on a
        // machine that other work shares.
        std::printf("\n%-28s %14s %14s %9s\n", "asset", "raw CPU (ms)", "table CPU (ms)", "overhead");
        for (const Heavy& h : kHeavy) {
            const auto raw = cpu_.find(std::string("Raw/") + h.name), tab = cpu_.find(std::string("Table/") + h.name);
            if (raw == cpu_.end() || tab == cpu_.end()) continue;
            std::printf("%-28s %14.1f %14.1f %8.1f%%\n", h.name, raw->second, tab->second,
                        (tab->second / raw->second - 1.0) * 100.0);
        }
        const auto one = times_.find("MenuBackdrop/workers:1/real_time"), two = times_.find("MenuBackdrop/workers:2/real_time");
        if (one != times_.end() && two != times_.end())
            std::printf("\nmenu backdrop: 1 worker %.0f ms, 2 workers %.0f ms (%.2fx)\n", one->second, two->second,
                        one->second / two->second);
    }
private:
    std::map<std::string, double> times_, cpu_;
};


// The lighter copy of the world model that the menu's distant world draws from: the simplification
// alone (the decode is above), on one thread as on a loader worker. Its counters give the triangles
// before and after.
void BM_SimplifyWorldModel(benchmark::State& state) {
    auto file = table().read("/assets/world_01b-DwRYGxcn.gltf");
    auto decoded = assets::decodeGltf(file->bytes);
    if (!std::holds_alternative<assets::Model>(decoded)) {
        state.SkipWithError("the world model did not decode");
        return;
    }
    const assets::SimplifyDesc desc{.keepShare = float(state.range(0)) / 100, .maxError = 0.01f, .sloppy = state.range(1) != 0};
    std::pair<std::size_t, std::size_t> counts;
    for (auto _ : state) {
        state.PauseTiming();
        assets::Model copy = std::get<assets::Model>(decoded);
        state.ResumeTiming();
        counts = assets::simplifyModel(copy, desc);
    }
    state.counters["trianglesBefore"] = double(counts.first);
    state.counters["trianglesAfter"] = double(counts.second);
}
BENCHMARK(BM_SimplifyWorldModel)->ArgNames({"keepPercent", "sloppy"})->ArgsProduct({{5}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    for (const Heavy& h : kHeavy) {
        benchmark::RegisterBenchmark((std::string("Raw/") + h.name).c_str(), BM_Raw, &h)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Table/") + h.name).c_str(), BM_Table, &h)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("MenuBackdrop", BM_MenuBackdrop)
        ->ArgName("workers")->Arg(1)->Arg(2)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
