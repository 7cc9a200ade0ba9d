#include "engine/core/Random.hpp"

#include <random>
#include <sstream>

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

std::string randomState() {
    std::ostringstream out;
    out << engine();
    return out.str();
}

bool setRandomState(const std::string& state) {
    std::istringstream in(state);
    std::mt19937_64 e;
    in >> e;
    if (in.fail()) return false;
    in >> std::ws;
    if (!in.eof()) return false;  // trailing text: not a state this source wrote
    engine() = e;
    return true;
}

} // namespace core
