#pragma once
// The update server's address: the stored path is percent-encoded (its braces are %7B/%7D); it is
// decoded, then the placeholders are replaced with this build's values.
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Nothing when a '%' is not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view text);

struct UpdateTarget {
    std::string currentVersion;  // "0.0.1"
    std::string target;          // "linux" here, "windows" on Windows
    std::string arch;            // "x86_64"
    // The key of the answer's `platforms` record: "<target>-<arch>".
    std::string platformKey() const { return target + "-" + arch; }
};

// Replaces every "{{current_version}}", "{{target}}" and "{{arch}}".
std::string substituteUpdatePlaceholders(std::string_view address, const UpdateTarget& target);

} // namespace host
