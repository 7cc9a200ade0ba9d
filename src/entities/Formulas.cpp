/*
 * Computes timer periods and rounded random values.
 */
#include "src/entities/Formulas.hpp"

#include "engine/core/Random.hpp"

#include <algorithm>
#include <cmath>

namespace game {

double tickPeriod(double a, double m) { return std::floor(a / std::min(a, std::max(1.0, m)) + 0.5); }

double randomFixed(double lo, double hi, int decimals) {
    // With (0.01, 0.2, 2), a draw of 0.25 gives 0.0575, scaled to 5.75, rounded to 6, returned as
    // 0.06.
    const double scale = std::pow(10.0, decimals);
    const double v = lo + core::random() * (hi - lo);
    return std::round(v * scale) / scale;
}

} // namespace game
