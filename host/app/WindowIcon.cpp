#include "host/app/AppConfig.hpp"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// A gold "V" on a dark-red disc, anti-aliased at the rim; computed once from geometry rather than
// kept as a pixel dump.
std::array<std::uint8_t, 16 * 16 * 4> makeIcon() {
    std::array<std::uint8_t, 16 * 16 * 4> px{};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const double cx = x + 0.5 - 8, cy = y + 0.5 - 8;
            const double r = std::sqrt(cx * cx + cy * cy);
            const double coverage = std::clamp(7.6 - r, 0.0, 1.0);
            // The V: two strokes from the top corners meeting at the bottom centre.
            const double t = (y + 0.5 - 3.5) / 9.0;  // 0 at the top of the letter, 1 at its point
            const double half = 4.5 * (1 - t);
            const bool inV = t >= 0 && t <= 1 && std::abs(std::abs(cx) - half) < 1.1;
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 16 + x) * 4)];
            if (inV) { p[0] = 232; p[1] = 190; p[2] = 84; }
            else { p[0] = 128; p[1] = 22; p[2] = 28; }
            p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    return px;
}

} // namespace

const std::array<std::uint8_t, 16 * 16 * 4>& windowIcon() {
    static const auto icon = makeIcon();
    return icon;
}

} // namespace host
