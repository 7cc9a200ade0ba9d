/*
 * Measures frame rate, frame time and memory as series with a current value, a range and a
 * scrolling graph. frameStart() and frameEnd() must bracket each frame: the first closes a second
 * once it is over, feeding the rate and the memory, and the second records the time since that
 * start.
 */
#include "src/hud/FrameStats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/ProcessInfo.hpp"

namespace game {

void FrameStats::Series::push(float v, float graphMax) {
    current = v;
    // Until `any` is set the first value becomes both ends of the range, so no initial zero gets
    // into it.
    min = any ? std::min(min, v) : v;
    max = any ? std::max(max, v) : v;
    any = true;
    // The oldest entry moves to the back and is overwritten with a share of graphMax: 50 of 200 is
    // stored as 0.25. Only the graph is clamped, not the range.
    std::rotate(history.begin(), history.begin() + 1, history.end());
    history.back() = graphMax > 0 ? std::clamp(v / graphMax, 0.0f, 1.0f) : 0;
}

void FrameStats::frameStart(double nowMs) {
    start_ = nowMs;
    if (secondStart_ < 0) secondStart_ = nowMs;
    // Frames per second counts frame starts: those begun in the last second, over its length.
    if (nowMs >= secondStart_ + 1000) {
        // Dividing by the real length corrects for a late frame: 60 starts over 1020 ms give 58.8,
        // shown as 59. The frame now starting counts towards the next second.
        const auto fps = static_cast<float>(framesThisSecond_ * 1000.0 / (nowMs - secondStart_));
        fps_.push(std::round(fps), 100);
        secondStart_ = nowMs;
        framesThisSecond_ = 0;
        if (memory_) {
            if (auto mb = memory_()) mb_.push(static_cast<float>(*mb), 4096);
        }
    }
    ++framesThisSecond_;
}

void FrameStats::frameEnd(double nowMs) { ms_.push(static_cast<float>(nowMs - start_), 200); }

void FrameStats::cycle() {
    switch (mode_) {
    case Mode::Fps: mode_ = Mode::Ms; break;
    // Memory is passed over until it has a first reading.
    case Mode::Ms: mode_ = mb_.any ? Mode::Mb : Mode::Fps; break;
    case Mode::Mb: mode_ = Mode::Fps; break;
    }
}

std::string FrameStats::label() const {
    const Series& s = mode_ == Mode::Fps ? fps_ : mode_ == Mode::Ms ? ms_ : mb_;
    const char* unit = mode_ == Mode::Fps ? "FPS" : mode_ == Mode::Ms ? "MS" : "MB";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f %s (%.0f-%.0f)", s.current, unit, s.min, s.max);
    return buf;
}

std::optional<double> FrameStats::residentMegabytes() {
    const auto bytes = platform::residentMemoryBytes();
    if (!bytes) return std::nullopt;
    return static_cast<double>(*bytes) / (1024.0 * 1024.0);
}

} // namespace game
