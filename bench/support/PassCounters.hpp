#pragma once
// The renderer's per-pass profile as benchmark counters: "<pass>_ms" (wall) and "<pass>_cpu_ms" (CPU
// of all threads), each per iteration.
#include "engine/render/FrameProfile.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace bench_support {

inline void reportPasses(benchmark::State& state, const render::FrameProfile& profile) {
    const double n = double(state.iterations());
    for (std::size_t i = 0; i < render::FrameProfile::kPasses; ++i) {
        const std::string name(render::FrameProfile::kNames[i]);
        state.counters[name + "_ms"] = 1000 * profile.seconds(render::FramePass(i)) / n;
        state.counters[name + "_cpu_ms"] = 1000 * profile.cpuSeconds(render::FramePass(i)) / n;
    }
}

} // namespace bench_support
