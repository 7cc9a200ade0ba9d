// The close-up terrain's two far maps read from the generated package again and again, as a player
// who enters and leaves the scene would: the host reads the file on its thread, a worker inflates
// and decodes, the loop delivers. Beside it, in the same run, the bare library work on the same
// bytes (libzip extraction and image decoding on one thread). The reading benchmark reports the
// resident memory after its first readings and at its end: entries and textures are released when
// their users go, so the figure must not grow with the number of readings.
#include "engine/archive/ZipArchive.hpp"
#include "engine/assets/Image.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "host/app/HostServices.hpp"
#include "src/packages/PackageServices.hpp"
#include "src/packages/PackageTexture.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kFarMaps = {"DefaultMaterial_Albedo.jpg", "1024x1024_normalmap.png"};

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// CPU time of all threads: on a loaded machine the hand-offs between the game thread, the reader
// and the worker wait for the scheduler, so wall time alone overstates the work.
double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A temporary install: bin/ (the resource directory) and packages/ with the generated package.
struct Install {
    fs::path root = fs::temp_directory_path() / ("vellorian-bench-packages-" + std::to_string(::getpid()));
    Install() {
        fs::create_directories(root / "bin");
        fs::create_directories(root / "packages");
        fs::copy_file(VELLORIAN_TERRAIN_PACKAGE, root / "packages" / "terrain_1024.vell",
                      fs::copy_options::overwrite_existing);
    }
    ~Install() { fs::remove_all(root); }
};

void BM_PackageReading(benchmark::State& state) {
    Install install;
    core::SteadyClock clock;
    core::EventLoop loop(clock);
    host::HostServices host(loop, install.root / "bin");
    game::PackageServices services(loop, host);
    auto settle = [&] {
        for (;;) {
            host.waitForReads();
            services.waitForWorkers();
            if (loop.runDue() == 0) return;
        }
    };
    const int warmup = 10;
    double baseline = 0;
    int readings = 0;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        std::vector<std::unique_ptr<game::PackageTexture>> maps;
        for (const auto& name : kFarMaps) maps.push_back(std::make_unique<game::PackageTexture>(services.context(), name));
        for (int round = 0; round < 3; ++round) {  // read, decode, ready
            settle();
            for (auto& m : maps) m->get();
        }
        for (auto& m : maps) {
            auto got = m->get();
            if (!got.ready || got.texture == m->emptyTexture()) throw std::runtime_error("far map not loaded");
            benchmark::DoNotOptimize(got.texture->desc().rgba.data());
        }
        maps.clear();
        if (++readings == warmup) baseline = residentMiB();
    }
    const double end = residentMiB();
    state.counters["process_cpu_ms_per_reading"] = (processCpuMs() - cpuStart) / double(readings);
    state.counters["rss_after_10_MiB"] = baseline;
    state.counters["rss_end_MiB"] = end;
    state.counters["growth_KiB_per_reading"] =
        readings > warmup ? (end - baseline) * 1024.0 / double(readings - warmup) : 0.0;
    state.counters["live_entries"] = double(services.resources().liveCount());
    state.counters["live_cache_entries"] = double(services.textures().size());
}
BENCHMARK(BM_PackageReading)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same two entries extracted and decoded with the libraries directly.
void BM_RawExtractAndDecode(benchmark::State& state) {
    std::ifstream in(VELLORIAN_TERRAIN_PACKAGE, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        auto out = archive::extractEntries(bytes, kFarMaps);
        for (auto& e : std::get<archive::Extracted>(out)) {
            auto img = assets::decodeImage(*e.bytes);
            benchmark::DoNotOptimize(std::get<assets::Image>(img).pixels.data());
        }
    }
    state.counters["process_cpu_ms_per_reading"] = (processCpuMs() - cpuStart) / double(state.iterations());
}
BENCHMARK(BM_RawExtractAndDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
