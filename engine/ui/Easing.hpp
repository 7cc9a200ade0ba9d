#pragma once
// Timing curves of the interface's transitions, as cubic Bézier curves from (0,0) to (1,1).
namespace ui {

struct CubicBezier {
    float x1, y1, x2, y2;
    // Progress at time fraction t in [0, 1] (clamped).
    float operator()(float t) const;
};

// The curves the interface names: "ease" for the splash and menu fades, "ease-in-out" for hovers.
inline constexpr CubicBezier kEase{0.25f, 0.1f, 0.25f, 1.0f};
inline constexpr CubicBezier kEaseInOut{0.42f, 0.0f, 0.58f, 1.0f};
inline constexpr CubicBezier kLinear{0.0f, 0.0f, 1.0f, 1.0f};

} // namespace ui
