#pragma once
// Reads chosen entries of a ZIP archive held in memory. The bytes are outside input (a package a
// player dropped beside the program), so every size is checked before it is trusted:
//
//   auto r = archive::extractEntries(bytes, {"a.png", "b.jpg"});
//   if (auto* err = std::get_if<archive::ArchiveError>(&r)) log(err->message);
//   else for (auto& e : std::get<archive::Extracted>(r)) if (e.bytes) use(e.name, *e.bytes);
//
// - an archive larger than `maxArchiveBytes` is refused before libzip sees it;
// - names match an entry's full path exactly (case-sensitive, folders included);
// - only the asked-for entries are inflated; only stored and deflate entries are accepted, and an
//   encrypted one fails the whole call;
// - an entry declaring more than `maxEntryBytes` is refused before inflating, and inflating stops
//   one byte past the declared size, so neither a lying header nor a deflate bomb can make us
//   allocate more than the declared size;
// - ZIP64 archives are read like any other.
// The function is pure and thread-safe: any bytes at all give a result or an error, never a crash.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace archive {

inline constexpr std::uint64_t kMiB = 1024ull * 1024ull;

struct ArchiveLimits {
    std::uint64_t maxArchiveBytes = 1024 * kMiB;
    std::uint64_t maxEntryBytes = 256 * kMiB;
};

enum class ArchiveErrorCode {
    ArchiveTooLarge,     // the whole archive is over maxArchiveBytes
    NotAZip,             // no readable ZIP directory
    Encrypted,           // an asked-for entry is encrypted
    UnsupportedMethod,   // an asked-for entry is neither stored nor deflated
    EntryTooLarge,       // an asked-for entry declares more than maxEntryBytes
    SizeMismatch,        // an entry inflates to more or less than it declares
    Corrupt,             // checksum or stream error while inflating
};

struct ArchiveError {
    ArchiveErrorCode code;
    std::string message;  // says which entry and why, for the log
};

struct ExtractedEntry {
    std::string name;
    std::optional<std::vector<std::uint8_t>> bytes;  // nothing: no entry has exactly this path
};
using Extracted = std::vector<ExtractedEntry>;

// One result per name, in the order asked.
std::variant<Extracted, ArchiveError> extractEntries(std::span<const std::uint8_t> archive,
                                                     std::span<const std::string> names,
                                                     const ArchiveLimits& limits = {});

const char* errorCodeName(ArchiveErrorCode code);

} // namespace archive
