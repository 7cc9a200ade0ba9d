// Timer dispatch and the settings write path.
#include "engine/core/EventLoop.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// How many timer callbacks per second the loop dispatches with N repeating 1 ms timers: each
// iteration advances the clock by 1 ms, so every timer fires once per iteration.
void BM_RepeatingTimerDispatch(benchmark::State& state) {
    core::ManualClock clock;
    core::EventLoop loop(clock);
    const auto n = static_cast<int>(state.range(0));
    std::vector<core::Timer> timers;
    std::uint64_t fired = 0;
    for (int i = 0; i < n; ++i) timers.push_back(loop.setInterval(1, [&fired] { ++fired; }));
    for (auto _ : state) {
        clock.advance(1);
        loop.runDue();
    }
    state.counters["callbacks/s"] = benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepeatingTimerDispatch)->Arg(25000)->Unit(benchmark::kMillisecond);

// One settings setter call: the state change, the record text and the atomic write (temp file,
// flush, fsync, rename) into a real folder.
void BM_SettingsSetterWrite(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("vellorian-bench-" + std::to_string(::getpid()));
    platform::FileKeyValueStore storage(folder);
    auto& settings = state::stores().settings;
    settings.attachStorage(&storage);
    double v = 0;
    for (auto _ : state) {
        v = v >= 1 ? 0 : v + 0.01;
        settings.setMusicVolume(v);
    }
    settings.attachStorage(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SettingsSetterWrite)->Unit(benchmark::kMicrosecond);

void BM_SettingsRecordText(benchmark::State& state) {
    auto& settings = state::stores().settings;
    for (auto _ : state) benchmark::DoNotOptimize(settings.recordText());
}
BENCHMARK(BM_SettingsRecordText);

} // namespace

BENCHMARK_MAIN();
