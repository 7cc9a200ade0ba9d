/*
 * Times consecutive passes by wall clock and process CPU clock: each end() adds the time since the
 * last mark to its pass and becomes the next mark, so passes must be ended in the order they ran.
 */
#include "engine/render/FrameProfile.hpp"

#include <epoxy/gl.h>

#include <ctime>

namespace render {
namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

void FrameProfile::begin() {
    glFinish();
    start_ = std::chrono::steady_clock::now();
    cpuStart_ = processCpuSeconds();
}

void FrameProfile::end(FramePass pass) {
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double cpu = processCpuSeconds();
    seconds_[std::size_t(pass)] += std::chrono::duration<double>(now - start_).count();
    cpuSeconds_[std::size_t(pass)] += cpu - cpuStart_;
    start_ = now;
    cpuStart_ = cpu;
}

} // namespace render
