/*
 * Parses, prints and orders semantic versions. parse() cuts the build part and then the
 * pre-release off the end of the text, and what remains must be three numbers. The comparison
 * relies on what parse() enforces, above all that numeric identifiers carry no leading zeros. An
 * invalid text gives nothing, never a partly filled version.
 */
#include "host/update/SemanticVersion.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace host {
namespace {

bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifier(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// "0" is a number but "01" is not. A value above the 64-bit range is refused rather than wrapped.
std::optional<std::uint64_t> number(std::string_view s) {
    if (!isDigits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Empty parts are kept, so "1..2" gives "1", "" and "2", and the callers refuse the empty one. The
// parts point into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (std::size_t at; (at = s.find(sep)) != std::string_view::npos; s.remove_prefix(at + 1))
        parts.push_back(s.substr(0, at));
    parts.push_back(s);
    return parts;
}

// Numeric identifiers rank below those with letters. Two numeric ones compare by length first: "9"
// comes before "10", which plain text order would reverse.
std::strong_ordering compareIdentifier(const std::string& a, const std::string& b) {
    const bool an = isDigits(a), bn = isDigits(b);
    if (an && bn) {
        if (a.size() != b.size()) return a.size() <=> b.size();  // no leading zeros: longer is larger
        return a.compare(b) <=> 0;
    }
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

} // namespace

std::optional<Semver> Semver::parse(std::string_view text) {
    Semver v;
    // The build part goes first because it may contain a "-": in "1.0.0+a-b" that dash starts no
    // pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        for (auto part : split(v.build, '.'))
            if (!isIdentifier(part)) return std::nullopt;
        text = text.substr(0, plus);
    }
    // Only the first dash separates; "1.0.0-rc-1" has the single identifier "rc-1".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto part : split(text.substr(dash + 1), '.')) {
            if (!isIdentifier(part) || (isDigits(part) && !number(part))) return std::nullopt;
            v.prerelease.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

std::string Semver::toString() const {
    std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < prerelease.size(); ++i) s += (i == 0 ? "-" : ".") + prerelease[i];
    if (!build.empty()) s += "+" + build;
    return s;
}

// The build part is not compared, so "1.0.0+a" and "1.0.0+b" rank the same here.
std::strong_ordering operator<=>(const Semver& a, const Semver& b) {
    if (auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); c != 0) return c;
    if (a.prerelease.empty() || b.prerelease.empty())
        return a.prerelease.empty() <=> b.prerelease.empty();  // a release ranks above its pre-releases
    const std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto c = compareIdentifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
    // When all shared identifiers match, the longer list ranks higher: "1.0.0-alpha" comes before
    // "1.0.0-alpha.1".
    return a.prerelease.size() <=> b.prerelease.size();
}

} // namespace host
