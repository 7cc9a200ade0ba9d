/*
 * Computes eased values from a start time and the current time instead of stepping them, so
 * skipped frames do not alter the path. Transition stores its endpoints and start time;
 * keyframes() keeps no state and takes its phase from the time passed in.
 */
#include "engine/ui/Transition.hpp"

#include "engine/core/EventLoop.hpp"

#include <imgui.h>

#include <cmath>

namespace ui {

double nowMs() {
    if (auto* loop = core::EventLoop::currentOrNull()) return loop->nowMs();
    return ImGui::GetCurrentContext() ? ImGui::GetTime() * 1000.0 : 0.0;
}

void Transition::setTarget(float target, double nowMs) {
    if (target == to_) return;
    // Read before to_ and startMs_ change, since value() depends on both; this is what lets a turn
    // in mid-flight start from the visible value.
    from_ = value(nowMs);
    to_ = target;
    startMs_ = nowMs;
}

void Transition::snap(float v) {
    from_ = to_ = v;
    startMs_ = -1e300;
}

float Transition::value(double nowMs) const {
    if (durationMs_ <= 0 || nowMs >= startMs_ + durationMs_) return to_;
    const float t = static_cast<float>((nowMs - startMs_) / durationMs_);
    return from_ + (to_ - from_) * curve_(t);
}

float keyframes(std::span<const Keyframe> frames, double periodMs, double nowMs, CubicBezier curve) {
    if (frames.empty()) return 0;
    if (frames.size() == 1 || periodMs <= 0) return frames.front().value;
    double phase = std::fmod(nowMs, periodMs) / periodMs;
    if (phase < 0) phase += 1;
    const auto p = static_cast<float>(phase);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const Keyframe& a = frames[i - 1];
        const Keyframe& b = frames[i];
        if (p <= b.at) {
            const float span = b.at - a.at;
            // With a period of 2000 and a time of 2500 the phase is 0.25, so between stops at 0
            // and 0.5 t is 0.5 before easing.
            const float t = span > 0 ? (p - a.at) / span : 1;
            return a.value + (b.value - a.value) * curve(t);
        }
    }
    return frames.back().value;
}

} // namespace ui
