#pragma once
// Time per pass of a frame, for benchmarks. A software renderer runs each GL command late, when
// something waits for it; with a profile attached, every pass ends with glFinish so its work is
// counted where it was issued (the waits make the whole frame a little slower, so a profile is
// never attached in the game).
#include <array>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace render {

// Post: the post-processing chain (SMAA on the world map); Blit: the kept image onto the window.
enum class FramePass : std::size_t { Shadow, Scene, Resolve, Post, Blit, Count };

class FrameProfile {
public:
    static constexpr std::size_t kPasses = std::size_t(FramePass::Count);
    static constexpr std::array<std::string_view, kPasses> kNames{"shadow", "scene", "resolve", "post", "blit"};

    // Waits for the GL and starts the clock for the next pass.
    void begin();
    // Waits for the GL and adds the time since begin() (or the last end()) to `pass`.
    void end(FramePass pass);
    // Wall-clock seconds.
    double seconds(FramePass pass) const { return seconds_[std::size_t(pass)]; }
    // Seconds of CPU work of all the process's threads (the software renderer's included): the
    // figure that holds when other programs share the cores.
    double cpuSeconds(FramePass pass) const { return cpuSeconds_[std::size_t(pass)]; }
    void clear() { seconds_ = cpuSeconds_ = {}; }

private:
    std::array<double, kPasses> seconds_{}, cpuSeconds_{};
    std::chrono::steady_clock::time_point start_{};
    double cpuStart_ = 0;
};

// For the passes: do nothing when no profile is attached.
inline void profileBegin(FrameProfile* p) {
    if (p) p->begin();
}
inline void profileEnd(FrameProfile* p, FramePass pass) {
    if (p) p->end(pass);
}

} // namespace render
