#pragma once
// The process's random source: uniform draws in [0, 1), unseeded (seeded from the system) unless a
// test seeds it for repeatable runs. Game thread only.
#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

double random();
// Whole part of random() * size: an index into a list of that size (size > 0).
std::size_t randomIndex(std::size_t size);
void seedRandom(std::uint64_t seed);

// The source's whole state as text, and back: a saved game resumes the same sequence of draws.
// setRandomState returns false (changing nothing) for a text that is not such a state.
std::string randomState();
bool setRandomState(const std::string& state);

} // namespace core
