#pragma once
// Component names map to bits so that a query's name checks are two mask tests on the hot path.
// The first 64 distinct names get a bit; any further name is still checked, by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

using ComponentMask = std::uint64_t;
inline constexpr int kNoComponentBit = -1;

// The bit of `name`, handing out the next free one on first use; kNoComponentBit once all are taken.
int componentBit(std::string_view name);
// The bit of `name` if it already has one, without handing one out.
int findComponentBit(std::string_view name);

inline ComponentMask maskOf(int bit) { return bit < 0 ? 0 : (ComponentMask{1} << bit); }

} // namespace game
