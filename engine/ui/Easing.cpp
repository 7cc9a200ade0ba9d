#include "engine/ui/Easing.hpp"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

float bezier(float a, float b, float s) {
    // One coordinate of the curve with end points 0 and 1 and control values a and b.
    const float u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

float bezierSlope(float a, float b, float s) {
    const float u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

} // namespace

float CubicBezier::operator()(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t == 0 || t == 1) return t;
    // Find the curve parameter whose x is t: Newton steps, then bisection when the slope is flat.
    float s = t;
    for (int i = 0; i < 8; ++i) {
        const float err = bezier(x1, x2, s) - t;
        if (std::fabs(err) < 1e-6f) return bezier(y1, y2, s);
        const float slope = bezierSlope(x1, x2, s);
        if (std::fabs(slope) < 1e-6f) break;
        s = std::clamp(s - err / slope, 0.0f, 1.0f);
    }
    float lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 40; ++i) {
        const float x = bezier(x1, x2, s);
        if (std::fabs(x - t) < 1e-6f) break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(y1, y2, s);
}

} // namespace ui
