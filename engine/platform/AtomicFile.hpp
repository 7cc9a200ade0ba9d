#pragma once
// Replaces a file whole: the bytes go to a temporary file beside it that is flushed, synced and
// renamed over the old one, then the folder is synced. A failed write, a killed process or a power
// cut leaves the previous file or the new one, never half of one.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// On failure returns false and, when `error` is given, says why; the previous file is untouched.
// Callers that must not be cut off by the fast exit path hold a core::CompleteBeforeExit scope.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

} // namespace platform
