#pragma once
// The game's process-wide state, put back the way a fresh program starts with it: the stores, the
// entity worlds, the camera focus and zoom, the game clock, the modifier keys held (none), and the
// random source (seeded, so a test's draws repeat). Tests share one process, so a test that leaves any of these changed would
// change the next test's start.
//
// Hold a FreshProcess in a fixture after its loop and before its units: it resets when the fixture
// is made, and again once the units have gone (they may watch the worlds or the stores) while the
// loop is still there (a record that leaves its world may cancel its timers).
#include <cstdint>

namespace testsupport {

inline constexpr std::uint64_t kTestSeed = 1;

void resetProcessState(std::uint64_t seed = kTestSeed);

class FreshProcess {
public:
    explicit FreshProcess(std::uint64_t seed = kTestSeed) { resetProcessState(seed); }
    ~FreshProcess() { resetProcessState(); }
    FreshProcess(const FreshProcess&) = delete;
    FreshProcess& operator=(const FreshProcess&) = delete;
};

} // namespace testsupport
