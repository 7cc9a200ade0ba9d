#pragma once
// Small formulas the entity kinds and the simulation share.
namespace game {

// A timer period in ms for base period `a` at game speed `m`: a / min(a, max(1, m)), to the
// nearest whole number, halves upward (1000 at speed 1, 63 at 16, 1 at 768 and above).
double tickPeriod(double a, double m);
// v + d kept within [0, 1]. Inline: the simulation calls it a dozen times per NPC and tick.
inline double clampAdd(double v, double d) {
    const double r = v + d;
    return r > 1 ? 1 : (r > 0 ? r : 0);
}
// A uniform draw in [lo, hi) rounded to `decimals` decimals (so hi itself can come out).
double randomFixed(double lo, double hi, int decimals);

} // namespace game
