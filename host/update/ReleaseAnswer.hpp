#pragma once
// The update server's JSON answer:
//   { "version": "1.2.3", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//     "platforms": { "linux-x86_64": { "url": "...", "signature": "...", "with_elevated_task": false } } }
// Parsing yields the offer for this platform or the error text that the log shows.
#include "host/update/SemanticVersion.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace host {

struct ReleaseOffer {
    Semver version;
    std::string notes;
    std::string pubDate;  // empty when the answer has none
    std::string url;
    std::string signature;  // Base64 of the whole minisign signature file
    bool withElevatedTask = false;
};

struct ReleaseError {
    std::string message;
};

// What the player reads when the update server's answer cannot be used, whatever the fault.
inline constexpr const char* kInvalidReleaseJson = "Could not fetch a valid release JSON from the remote";

std::variant<ReleaseOffer, ReleaseError> parseReleaseAnswer(std::string_view json, std::string_view platformKey);

// RFC 3339 date and time ("2026-12-01T10:00:00Z", "2026-12-01T10:00:00.5+02:00"), with ranges checked.
bool isRfc3339DateTime(std::string_view text);

} // namespace host
