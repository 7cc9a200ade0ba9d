#pragma once
// Semantic versions (semver 2.0.0): MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD], compared by precedence:
// numbers numerically, a pre-release below its release, pre-release identifiers one by one
// (numeric below alphanumeric), build metadata ignored.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Semver {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease;
    std::string build;

    // Nothing for text that is not a semantic version (leading zeros, empty parts, stray characters).
    static std::optional<Semver> parse(std::string_view text);
    std::string toString() const;
};

std::strong_ordering operator<=>(const Semver& a, const Semver& b);
inline bool operator==(const Semver& a, const Semver& b) { return (a <=> b) == 0; }

} // namespace host
