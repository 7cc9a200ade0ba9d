#pragma once
// Installs a new program folder from a ZIP archive and keeps the old one until the new one has run.
//
// Layout: the program folder (the executable's folder, <prefix>/lib/vellorian/bin) belongs to the
// game alone; its manifest (kManifestName) lists every file the game put there. It is replaced as a
// whole, and only while it holds nothing but those files and the player may write it and its parent
// (the game's own folder): a folder shared with anything else, or one under a package manager's or
// an administrator's care, is refused as it stands. Its siblings, such as `packages`, are never
// touched.
//
// The archive holds the folder's contents with paths relative to it ("vellorian", "lib/x.so") and
// must hold the program, which is made executable whatever the archive records and must answer
// "--version" with the expected version before it is swapped in.
//
// Steps: unpack into a fresh folder beside the program folder, write its manifest, run the version
// check, exchange the two folders in one rename, and keep the old copy as "<folder>.previous" until
// the next start removes it. Any failure before the exchange removes the unpacked folder and leaves
// the program as it was.
//
// Unpacking is defensive: entries with absolute paths, "..", backslashes or drive letters, symbolic
// links and device files are refused, and sizes are counted as the bytes are written, not as the
// archive claims them.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct InstallLimits {
    std::uint64_t maxTotalBytes = 2ull << 30;  // unpacked, all entries together
    std::uint64_t maxEntries = 100'000;
    std::chrono::milliseconds versionCheckTimeout{20'000};  // for the new program's --version
};

class ProgramInstaller {
public:
    ProgramInstaller(std::filesystem::path programFolder, std::string executableName);

    // Nothing on success, else why the install was refused or failed.
    // `expectedVersion`: what the new program's "--version" answer must end with (empty: any answer).
    std::optional<std::string> install(const std::filesystem::path& archive, const InstallLimits& limits = {},
                                       const std::string& expectedVersion = {});
    // Why the program folder may not be replaced as it stands; nothing when it may.
    std::optional<std::string> checkFolder() const;

    static constexpr const char* kManifestName = "installed-files.txt";
    // Lists `files` (relative, '/'-separated) as the game's in `folder`. Throws when it cannot write.
    static void writeManifest(const std::filesystem::path& folder, const std::vector<std::string>& files);

    // Called once the program has started: the copy kept by an earlier update is no longer needed.
    void removePreviousCopy() const;

    const std::filesystem::path& programFolder() const { return folder_; }
    std::filesystem::path previousFolder() const;
    std::filesystem::path executable() const { return folder_ / executableName_; }

private:
    std::filesystem::path incomingFolder() const;

    std::filesystem::path folder_;
    std::string executableName_;
};

} // namespace host
