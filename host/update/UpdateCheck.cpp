/*
 * Runs one update attempt from start to end in runUpdateCheck, where each stage either goes on to
 * the next or returns the outcome. The configuration is checked first, so a bad key, version or
 * address stops the run before any request. The offer that comes back is only a claim:
 * checkSignature later compares its version and file name with the signed comment of the
 * downloaded package. The download lives in a TemporaryFile, which removes it on whichever path
 * the function leaves by. The cancel flag is passed to both requests and read again after the
 * questions and the install.
 */
#include "host/update/UpdateCheck.hpp"
#include "engine/core/Base64.hpp"

#include "engine/net/Minisign.hpp"
#include "host/update/ReleaseAnswer.hpp"

#include <spdlog/spdlog.h>

#include <fstream>
#include <map>

namespace host {
namespace fs = std::filesystem;
namespace {

// A null flag means that the caller never cancels.
bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// "version:1.2.3 file:vellorian-1.2.3.zip" -> {version: 1.2.3, file: vellorian-1.2.3.zip}
std::map<std::string, std::string> commentFields(const std::string& comment) {
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < comment.size()) {
        const auto end = comment.find_first_of(" \t", at);
        const std::string token = comment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Only the first colon splits, so "file:a:b" gives the value "a:b". Words without a colon,
        // and the empty tokens between repeated blanks, are skipped. For a repeated name emplace
        // keeps the first value.
        if (const auto colon = token.find(':'); colon != std::string::npos)
            fields.emplace(token.substr(0, colon), token.substr(colon + 1));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return fields;
}

// The last path segment of an address, without query or fragment.
std::string fileNameOf(const std::string& url) {
    const std::string path = url.substr(0, url.find_first_of("?#"));
    return path.substr(path.find_last_of('/') + 1);
}

// The initial error text is what gets logged when the decoding fails, because the parser, which is
// handed the same string, has not run then.
std::optional<net::MinisignPublicKey> configuredKey(const std::string& base64) {
    std::string error = "not Base64";
    if (const auto text = core::base64Decode(base64))
        if (auto key = net::parseMinisignPublicKey(*text, error)) return key;
    spdlog::error("Update check is off: the configured public key is not usable ({})", error);
    return std::nullopt;
}

// Checks the signature and what its trusted comment says; returns the refusal, nothing when good.
std::optional<std::string> checkSignature(const net::MinisignPublicKey& key, const ReleaseOffer& offer,
                                          const Semver& running, const fs::path& package) {
    const auto text = core::base64Decode(offer.signature);
    if (!text) return std::string("the signature is not Base64");
    std::string error;
    const auto signature = net::parseMinisignSignature(*text, error);
    if (!signature) return error;
    // The package's bytes are checked against the configured key before any field of the comment
    // is read; the checks below depend on this order.
    if (auto refusal = net::verifyMinisignFile(key, *signature, package)) return refusal;
    // The comment is trusted only now that its signature has verified.
    const auto fields = commentFields(signature->trustedComment);
    const auto version = fields.find("version");
    const auto file = fields.find("file");
    if (version == fields.end() || file == fields.end())
        return "the signed comment does not name a version and a file: \"" + signature->trustedComment + "\"";
    const auto signedVersion = Semver::parse(version->second);
    // Ties the server's answer to the signature: without it, a validly signed package of another
    // version could be passed off as the offered one. A signed version that does not parse is
    // refused too.
    if (!signedVersion || !(*signedVersion == offer.version))
        return "the package is signed for version " + version->second + ", not " + offer.version.toString();
    // Strictly newer, so the same version is refused as well as an older one. With 1.2.3 running,
    // a signed 1.2.3-rc.1 fails, since a pre-release ranks below its release.
    if (!(*signedVersion > running))
        return "the signed version " + version->second + " is not newer than the running one";
    // Compares only the last path segment, so the server may move the package to another folder or
    // add a query without a new signature.
    if (file->second != fileNameOf(offer.url))
        return "the package is signed as \"" + file->second + "\", not \"" + fileNameOf(offer.url) + "\"";
    return std::nullopt;
}

// Owns a path rather than an open file: the destructor deletes whatever is there. The error_code
// form of remove does not throw, and a file that was never created is no error.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    const fs::path& path() const { return path_; }
private:
    fs::path path_;
};

} // namespace

std::string updateQuestionTitle(const std::string& productName) {
    return "A new version of " + productName + " is available! ";
}

std::string updateQuestionText(const std::string& productName, const std::string& newVersion,
                               const std::string& runningVersion, const std::string& notes) {
    return productName + " " + newVersion + " is now available -- you have " + runningVersion +
           ".\n\nWould you like to install it now?\n\nRelease Notes:\n" + notes;
}

std::string plainText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // The unsigned cast keeps bytes from 0x80 up, such as those of UTF-8 letters, from
        // comparing as negative and being dropped. "\r\n" comes out as "\n".
        const auto u = static_cast<unsigned char>(c);
        if (u == '\n' || u == '\t' || (u >= 0x20 && u != 0x7f)) out += c;
    }
    return out;
}

// Blocks the calling thread through the requests, the questions and the install. The settings, the
// dialogs and the cancel flag must stay alive until it returns.
UpdateOutcome runUpdateCheck(const UpdateCheckSettings& settings, UpdateDialogs& dialogs,
                             const std::atomic<bool>* cancel) {
    if (settings.host.empty()) {
        spdlog::info("Update check is off: no update server is configured in this build");
        return UpdateOutcome::Off;
    }
    const auto key = configuredKey(settings.publicKey);
    if (!key) return UpdateOutcome::Off;
    const auto running = Semver::parse(settings.target.currentVersion);
    const auto path = percentDecode(settings.endpointPath);
    if (!running || !path) {
        spdlog::error("Update check is off: the configured version or address is malformed");
        return UpdateOutcome::Off;
    }
    // Decoding comes before substitution because the placeholders' braces are themselves escaped:
    // "/%7B%7Btarget%7D%7D" becomes "/{{target}}" and then "/linux". The values put in are not
    // decoded, so a '%' in one stays as it is.
    const std::string address = "https://" + settings.host + substituteUpdatePlaceholders(*path, settings.target);
    // Every request and every redirect must stay on the configured server.
    const std::string serverHost = settings.host.substr(0, settings.host.rfind(':'));

    // 1. The offer.
    std::string answer;
    const auto fetched = net::httpsGet(
        {.url = address, .accept = "application/json", .allowedHost = serverHost, .limits = settings.answerLimits,
         .caFile = settings.caFile, .cancel = cancel},
        answer);
    // Tested ahead of ok() so that a process that is ending is not reported as a failed check.
    if (fetched.error == net::HttpError::Cancelled) return UpdateOutcome::Cancelled;
    if (!fetched.ok()) {
        spdlog::warn("{} ({})", kInvalidReleaseJson, fetched.message);
        return UpdateOutcome::Failed;
    }
    // 204 means No Content: there is no body to parse, so it has to be handled before
    // parseReleaseAnswer.
    if (fetched.status == 204) {
        spdlog::info("No update offered");
        return UpdateOutcome::UpToDate;
    }
    auto parsed = parseReleaseAnswer(answer, settings.target.platformKey());
    if (const auto* error = std::get_if<ReleaseError>(&parsed)) {
        spdlog::warn("{}", error->message);
        return UpdateOutcome::Failed;
    }
    // Refers into `parsed`, which must therefore stay unchanged for the rest of the function.
    const ReleaseOffer& offer = std::get<ReleaseOffer>(parsed);
    const std::string offered = offer.version.toString();
    // Covers an equal version and an older one, so a server that lags behind never leads to a
    // question.
    if (!(offer.version > *running)) {
        spdlog::info("Update check: {} {} is the latest ({} offered)", settings.productName,
                     settings.target.currentVersion, offered);
        return UpdateOutcome::UpToDate;
    }

    // 2. The player's answer.
    const std::string notes = plainText(offer.notes);
    if (!dialogs.ask(updateQuestionTitle(settings.productName),
                     updateQuestionText(settings.productName, offered, settings.target.currentVersion, notes))) {
        spdlog::info("Update to {} declined", offered);
        return UpdateOutcome::Declined;
    }
    // The question may have stood open for a long time, so the flag is read again before anything
    // is written.
    if (cancelled(cancel)) return UpdateOutcome::Cancelled;
    if (settings.packageManaged) {
        spdlog::info("Update to {} left to the system's package manager, which installed this copy", offered);
        dialogs.tellToUsePackageManager();
        return UpdateOutcome::PackageManaged;
    }
    ProgramInstaller installer(settings.programFolder, settings.executableName);
    if (auto refusal = installer.checkFolder()) {
        spdlog::error("Update refused: {}", *refusal);
        return UpdateOutcome::Failed;
    }

    // 3. The package, on the same server, beside the program folder so the install never crosses file systems.
    const fs::path folder = installer.programFolder();
    // For a program folder "/opt/game" this is "/opt/game.download". It is declared outside the
    // block below so that the stream is closed before the file is removed, and so that the file
    // lasts through verification and install.
    TemporaryFile package(folder.parent_path() / (folder.filename().string() + ".download"));
    {
        // Truncation discards what an interrupted earlier run may have left under the same name.
        std::ofstream out(package.path(), std::ios::binary | std::ios::trunc);
        if (!out) {
            spdlog::error("Update refused: cannot write {}", package.path().string());
            return UpdateOutcome::Failed;
        }
        const auto downloaded = net::httpsGet(
            {.url = offer.url, .accept = "application/octet-stream", .allowedHost = serverHost,
             .limits = settings.packageLimits, .caFile = settings.caFile, .cancel = cancel},
            [&out](std::span<const char> piece) {
                // Each piece goes straight to disk, so a package near the 512 MiB default limit is
                // not collected in memory here. The result reports whether the write succeeded.
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                return static_cast<bool>(out);
            });
        if (downloaded.error == net::HttpError::Cancelled) return UpdateOutcome::Cancelled;
        if (downloaded.error == net::HttpError::Status) {
            spdlog::warn("Download request failed with status: {}", downloaded.status);
            return UpdateOutcome::Failed;
        }
        if (!downloaded.ok()) {
            spdlog::warn("Update download refused: {}", downloaded.message);
            return UpdateOutcome::Failed;
        }
        // Closing flushes the last buffered bytes, so a full disk may show only here. It also has
        // to happen before checkSignature opens the file by its path.
        out.close();
        if (!out) {
            spdlog::error("Update refused: cannot write {}", package.path().string());
            return UpdateOutcome::Failed;
        }
    }

    // 4. Verify, then install.
    if (auto refusal = checkSignature(*key, offer, *running, package.path())) {
        spdlog::error("Update refused: {}", *refusal);
        return UpdateOutcome::Failed;
    }
    // Installs from the same path that was just verified; nothing may write to the file between
    // the two calls.
    if (auto failure = installer.install(package.path(), settings.installLimits, offered)) {
        spdlog::error("Update not installed: {}", *failure);
        return UpdateOutcome::Failed;
    }
    spdlog::info("Update to {} installed in {}", offered, folder.string());
    // The new version is already in place at this point, so Cancelled here only means that the
    // restart question was skipped.
    if (cancelled(cancel)) return UpdateOutcome::Cancelled;

    // 5. Restart.
    if (!dialogs.ask(kRestartTitle, kRestartText)) return UpdateOutcome::Installed;
    dialogs.restart(installer.executable());
    return UpdateOutcome::Restarting;
}

} // namespace host
