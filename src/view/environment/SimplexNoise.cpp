/*
 * Computes 2D noise by skewing a point onto a square grid, finding which half of the cell holds it
 * and summing the contributions of that triangle's three corners. A table picks each corner's
 * gradient, so equal tables give equal noise. The shared generator fills its table on first use.
 */
#include "src/view/environment/SimplexNoise.hpp"

#include "engine/core/Random.hpp"

#include <cmath>

namespace game {

namespace {

constexpr int kGrad[12][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0},
                              {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 1}, {0, -1}};

double corner(int g, double x, double y) {
    double t = 0.5 - x * x - y * y;
    // A corner has no effect beyond a distance of sqrt(0.5), which lets three corners suffice for
    // each point.
    if (t < 0) return 0;
    t *= t;
    return t * t * (kGrad[g][0] * x + kGrad[g][1] * y);
}

} // namespace

SimplexNoise::SimplexNoise() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = std::uint8_t(core::randomIndex(256));
    *this = SimplexNoise(t);
}

SimplexNoise::SimplexNoise(const std::array<std::uint8_t, 256>& table) {
    for (int i = 0; i < 512; ++i) perm_[std::size_t(i)] = table[std::size_t(i & 255)];
}

double SimplexNoise::noise(double xin, double yin) const {
    static const double F2 = 0.5 * (std::sqrt(3.0) - 1.0);
    static const double G2 = (3.0 - std::sqrt(3.0)) / 6.0;
    const double s = (xin + yin) * F2;
    const int i = int(std::floor(xin + s));
    const int j = int(std::floor(yin + s));
    const double t = (i + j) * G2;
    const double x0 = xin - (i - t), y0 = yin - (j - t);
    const int i1 = x0 > y0 ? 1 : 0, j1 = x0 > y0 ? 0 : 1;
    const double x1 = x0 - i1 + G2, y1 = y0 - j1 + G2;
    const double x2 = x0 - 1.0 + 2.0 * G2, y2 = y0 - 1.0 + 2.0 * G2;
    // The mask also wraps negative cells: -1 becomes 255. The largest index below is 255 + 1 + 255
    // = 511, which is why perm_ repeats the table.
    const int ii = i & 255, jj = j & 255;
    auto p = [this](int k) { return int(perm_[std::size_t(k)]); };
    const int g0 = p(ii + p(jj)) % 12;
    const int g1 = p(ii + i1 + p(jj + j1)) % 12;
    const int g2 = p(ii + 1 + p(jj + 1)) % 12;
    return 70.0 * (corner(g0, x0, y0) + corner(g1, x1, y1) + corner(g2, x2, y2));
}

const SimplexNoise& SimplexNoise::sun() {
    static const SimplexNoise generator;
    return generator;
}

} // namespace game
