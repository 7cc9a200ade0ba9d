#include "engine/core/Random.hpp"

#include <random>

namespace core {
namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e{std::random_device{}()};
    return e;
}
} // namespace

double random() {
    // 53 random bits: every double in [0, 1) that the grid holds, never 1.
    return static_cast<double>(engine()() >> 11) * 0x1.0p-53;
}

std::size_t randomIndex(std::size_t size) {
    return static_cast<std::size_t>(random() * static_cast<double>(size));
}

void seedRandom(std::uint64_t seed) { engine().seed(seed); }

} // namespace core
