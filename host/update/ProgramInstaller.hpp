#pragma once
// Installs a new program folder from a ZIP archive and keeps the old one until the new one has run.
//
// Layout: the program folder (the executable's folder, e.g. <prefix>/bin) is replaced as a whole;
// its siblings, such as the player's `packages` folder, are never touched. The archive holds the
// folder's contents with paths relative to it ("vellorian", "lib/x.so"), and must hold the program.
//
// Steps: unpack into a fresh folder beside the program folder, exchange the two in one rename, and
// keep the old copy as "<folder>.previous" until the next start removes it. Any failure before the
// exchange removes the unpacked folder and leaves the program as it was.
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
    std::chrono::milliseconds versionCheckTimeout{20'000};
};

class ProgramInstaller {
public:
    ProgramInstaller(std::filesystem::path programFolder, std::string executableName);

    // Nothing on success, else why the install was refused or failed.
    std::optional<std::string> install(const std::filesystem::path& archive, const InstallLimits& limits = {},
                                       const std::string& expectedVersion = {});
    std::optional<std::string> checkFolder() const { return std::nullopt; }
    static constexpr const char* kManifestName = "installed-files.txt";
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
