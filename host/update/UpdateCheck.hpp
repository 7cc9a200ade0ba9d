#pragma once
// The update check: ask the update server for an offer, ask the player, download, verify the minisign
// signature, install, and offer a restart. The install touches the program folder only, and only
// when it is wholly the game's (see ProgramInstaller); that is checked before anything is downloaded. It fails closed: anything that does not verify is logged
// and refused, nothing is installed, and the game runs on. It never touches the game; it talks to
// the player only through `UpdateDialogs`.
#include "engine/net/HttpsClient.hpp"
#include "host/update/ProgramInstaller.hpp"
#include "host/update/UpdateAddress.hpp"

#include <atomic>
#include <filesystem>
#include <string>

namespace host {

struct UpdateCheckSettings {
    std::string productName;
    UpdateTarget target;         // running version, target and arch
    std::string host;            // the update server ("name" or "name:port"); empty turns the check off
    std::string endpointPath;    // percent-encoded path template
    std::string publicKey;       // Base64 of the two-line minisign public key
    std::filesystem::path programFolder;
    std::string executableName;
    net::HttpLimits answerLimits{.maxBytes = 64u << 10, .stallTimeout = std::chrono::seconds(30),
                                 .totalDeadline = std::chrono::seconds(30)};
    net::HttpLimits packageLimits{.maxBytes = 512u << 20, .stallTimeout = std::chrono::seconds(30),
                                  .totalDeadline = std::chrono::minutes(10)};
    InstallLimits installLimits;
    std::string caFile;  // test seam: trust this authority instead of the system's
    // The system's package manager installed this copy: a yes is answered with a notice to update
    // through it, and nothing is downloaded or changed.
    bool packageManaged = false;
};

// How the check talks to the player and restarts the program. The host shows native dialogs;
// tests answer in code.
class UpdateDialogs {
public:
    virtual ~UpdateDialogs() = default;
    virtual bool ask(const std::string& title, const std::string& text) = 0;
    // The player said yes, but the system's package manager looks after this copy of the game.
    virtual void tellToUsePackageManager() = 0;
    virtual void restart(const std::filesystem::path& executable) = 0;
    // The program is ending: a question still waiting, and any later one, is answered "no".
    virtual void close() {}
};

enum class UpdateOutcome {
    Off,          // no server configured
    Failed,       // no valid answer, download failed, refused (signature, version, limits, TLS)
    UpToDate,     // nothing newer offered
    Declined,     // the player said no to the update
    PackageManaged,  // the player said yes and was told to update with the system's package manager
    Installed,    // installed, restart declined
    Restarting,   // installed, restart accepted
    Cancelled,    // the process is ending
};

UpdateOutcome runUpdateCheck(const UpdateCheckSettings& settings, UpdateDialogs& dialogs,
                             const std::atomic<bool>* cancel = nullptr);

// The texts of the two questions.
std::string updateQuestionTitle(const std::string& productName);
std::string updateQuestionText(const std::string& productName, const std::string& newVersion,
                               const std::string& runningVersion, const std::string& notes);
inline constexpr const char* kRestartTitle = "Ready to Restart";
inline constexpr const char* kRestartText =
    "The installation was successful, do you want to restart the application now?";

// Release notes come from the server: keep them plain text (no control characters but line breaks
// and tabs) so they cannot disturb the dialog or the log.
std::string plainText(const std::string& text);

} // namespace host
