/*
 * Reads the steady clock as fractional milliseconds since this object's construction.
 */
#include "engine/core/Clock.hpp"

namespace core {

double SteadyClock::nowMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin_).count();
}

} // namespace core
