#pragma once
// Animated values on the event loop's clock (milliseconds), so that tests drive them with a
// ManualClock.
#include "engine/ui/Easing.hpp"

#include <span>

namespace ui {

// The time that animations run on: the current event loop's clock (a ManualClock in tests), or
// ImGui's frame time when no loop exists.
double nowMs();

// A value that moves to each new target over a fixed duration, starting from wherever it is at that
// moment (a target change in mid-flight turns around smoothly instead of jumping).
class Transition {
public:
    Transition(float initial, double durationMs, CubicBezier curve = kEase)
        : from_(initial), to_(initial), durationMs_(durationMs), curve_(curve) {}

    void setTarget(float target, double nowMs);
    // Jumps to `v` with no animation.
    void snap(float v);
    float value(double nowMs) const;
    float target() const { return to_; }
    bool running(double nowMs) const { return nowMs < startMs_ + durationMs_ && from_ != to_; }

private:
    float from_, to_;
    double startMs_ = -1e300;
    double durationMs_;
    CubicBezier curve_;
};

// Endlessly repeating keyframes: value at each stop, eased between stops with `curve`.
struct Keyframe {
    float at;     // 0..1 of the period
    float value;
};
float keyframes(std::span<const Keyframe> frames, double periodMs, double nowMs, CubicBezier curve = kEase);

} // namespace ui
