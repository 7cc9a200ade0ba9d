#pragma once
// 2D simplex noise in its classic reference form (12 cube-edge gradients, (0.5 - d²)^4 fall-off,
// scaled by 70 into about -1..1) over a table of 256 entries. The sun's table is drawn at random
// when the program starts, so the light's drift differs from run to run.
#include <array>
#include <cstdint>

namespace game {

class SimplexNoise {
public:
    // 256 entries, each drawn uniformly from 0..255 with core::random() (repeats allowed).
    SimplexNoise();
    explicit SimplexNoise(const std::array<std::uint8_t, 256>& table);
    double noise(double x, double y) const;
    const std::array<std::uint8_t, 512>& table() const { return perm_; }

    // The one generator the suns share, made on first use and kept for the whole run.
    static const SimplexNoise& sun();

private:
    std::array<std::uint8_t, 512> perm_{};
};

} // namespace game
