/*
 * Replaces a program folder with the contents of a ZIP archive, without touching the running copy
 * until the new one has proved itself. install() asks checkFolder() first, then unpacks into a
 * sibling folder, writes the list of files, runs the new program and exchanges the two folders.
 * The list written by one install is what checkFolder() compares the folder with before the next.
 * The steps report failure as an optional text, where nothing means success. removePreviousCopy()
 * belongs to a later start, once the new program runs.
 */
#include "host/update/ProgramInstaller.hpp"

#include "engine/platform/ProgramFiles.hpp"

#include <spdlog/spdlog.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>
#include <memory>
#include <vector>

namespace host {
namespace fs = std::filesystem;
namespace {

using ZipArchive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

// A relative path of plain names: no root, no drive, no "..", no ".", no empty part, no backslash.
std::optional<fs::path> safeRelativePath(const std::string& name) {
    // The empty test comes first because front() needs at least one character. Refusing ":" keeps
    // out drive prefixes, and refusing the backslash keeps out a second kind of separator that the
    // split on "/" below would miss.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos || name.find('\0') != std::string::npos)
        return std::nullopt;
    std::string_view rest = name;
    if (rest.back() == '/') rest.remove_suffix(1);  // a directory entry
    fs::path out;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        out /= std::string(part);
        // This was the last part. Without the break, npos + 1 would wrap to 0, remove_prefix()
        // would drop nothing and the loop would never end.
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

struct EntryKind {
    bool directory = false;
    bool executable = false;
    bool refused = false;  // a link, a device or anything else that is not a file or a folder
};

// Judges an entry by its name and, when the archive was made on Unix, by its recorded mode too.
// For attributes from another system only the trailing "/" counts, and the executable bit stays
// false.
EntryKind entryKind(zip_t* zip, zip_uint64_t index, const std::string& name) {
    EntryKind kind;
    kind.directory = !name.empty() && name.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        // Unix mode bits as the archive records them, whatever system unpacks it.
        constexpr std::uint32_t kTypeMask = 0170000, kRegular = 0100000, kDirectory = 0040000;
        // The mode sits in the upper 16 bits. 0100755 has type 0100000, a regular file, and shares
        // bits with 0111, so it is executable; a symbolic link's 0120777 has type 0120000 and is
        // refused. A type of 0 means none was recorded, which is accepted.
        const std::uint32_t mode = attributes >> 16;
        const std::uint32_t type = mode & kTypeMask;
        if (type != 0 && type != kRegular && type != kDirectory) kind.refused = true;
        if (type == kDirectory) kind.directory = true;
        kind.executable = (mode & 0111) != 0;
    }
    return kind;
}

// Writes one entry to `target` and returns the error text, if any. `budget` is the caller's
// counter for the whole archive, so each entry leaves less for those after it. A failure can leave
// a partial file behind; install() removes the whole unpacked folder in that case.
std::optional<std::string> extractFile(zip_t* zip, zip_uint64_t index, const fs::path& target, bool executable,
                                       std::uint64_t& budget) {
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(zip, index, 0), &zip_fclose);
    if (!in) return std::string("cannot read entry: ") + zip_strerror(zip);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + target.string();
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0) return std::string("corrupt entry: ") + zip_file_strerror(in.get());
        if (n == 0) break;
        // Compared before the subtraction, because the unsigned budget would wrap to a huge value,
        // and before the write, so that the bytes on disk stay within the limit. With 100 bytes
        // left, a chunk of 101 ends the unpacking.
        if (static_cast<std::uint64_t>(n) > budget) return std::string("the archive unpacks to more than allowed");
        budget -= static_cast<std::uint64_t>(n);
        out.write(buffer.data(), n);
        if (!out) return "cannot write " + target.string();
    }
    // Closing flushes what the stream still buffers, so a full disk may show only here. The check
    // must follow the close.
    out.close();
    if (!out) return "cannot write " + target.string();
    // Only the executable bit carries over; ownership bits such as setuid never do.
    fs::permissions(target, executable ? fs::perms(0755) : fs::perms(0644), fs::perm_options::replace);
    return std::nullopt;
}

// Unpacks every entry or stops at the first one it refuses. `files` receives the relative names of
// the files, with "/" between parts, ready for writeManifest(); directory entries are created but
// not added.
std::optional<std::string> unpack(const fs::path& archive, const fs::path& into, const InstallLimits& limits,
                                  std::vector<std::string>& files) {
    int code = 0;
    ZipArchive zip(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code), &zip_discard);
    if (!zip) {
        // zip_open() hands back only a number, so an error object is built to get its text. The
        // text is copied into `why` before zip_error_fini() releases what it may point to.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return "not a readable ZIP archive: " + why;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) return std::string("too many entries");
    std::uint64_t budget = limits.maxTotalBytes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // The name is taken as the archive stores it, without conversion. A null result becomes an
        // empty name, which safeRelativePath() refuses.
        const char* raw = zip_get_name(zip.get(), index, ZIP_FL_ENC_RAW);
        const std::string name = raw ? raw : "";
        const auto relative = safeRelativePath(name);
        // The list of installed files is the installer's own: a package cannot bring one.
        if (!relative || *relative == ProgramInstaller::kManifestName) return "unsafe entry name \"" + name + "\"";
        const EntryKind kind = entryKind(zip.get(), index, name);
        if (kind.refused) return "entry \"" + name + "\" is neither a file nor a folder";
        const fs::path target = into / *relative;
        if (kind.directory) {
            fs::create_directories(target);
            continue;
        }
        // The folder was empty at the start, so whatever is found here came from an earlier entry.
        // Besides an exact repeat this catches names the file system treats as one, such as
        // "A.txt" and "a.txt" where case is ignored. symlink_status() looks at the path itself
        // without following a link.
        if (fs::exists(fs::symlink_status(target))) return "entry \"" + name + "\" appears twice";
        if (auto error = extractFile(zip.get(), index, target, kind.executable, budget)) return error;
        files.push_back(relative->generic_string());
    }
    return std::nullopt;
}

// The manifest's names, one a line; nothing when there is no manifest.
std::optional<std::set<std::string>> readManifest(const fs::path& folder) {
    std::ifstream in(folder / ProgramInstaller::kManifestName);
    if (!in) return std::nullopt;
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#') names.insert(line);
    return names;
}

// What the program answers to "--version" must end with the version it was signed as.
std::optional<std::string> checkVersion(const fs::path& program, const std::string& expected,
                                        std::chrono::milliseconds timeout) {
    std::string error;
    const auto output = platform::runForOutput(program, {"--version"}, timeout, error);
    if (!output) return "the new program failed its version check: " + error;
    // Only the first line counts; without a line break, find() returns npos and substr() keeps the
    // whole answer.
    std::string line = output->substr(0, output->find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // The space in front makes the match start at a whole word: for "1.2.3" the answer "game
    // 1.2.3" passes, while "game 11.2.3" does not.
    if (!expected.empty() && !line.ends_with(" " + expected))
        return "the new program failed its version check: it answered \"" + line.substr(0, 100) + "\", not version " +
               expected;
    return std::nullopt;
}

} // namespace

ProgramInstaller::ProgramInstaller(fs::path programFolder, std::string executableName)
    : folder_(std::move(programFolder)), executableName_(std::move(executableName)) {
    // "bin/" and "bin" must name the same folder, or the siblings below would be computed wrongly.
    if (!folder_.has_filename()) folder_ = folder_.parent_path();
}

fs::path ProgramInstaller::previousFolder() const {
    return folder_.parent_path() / (folder_.filename().string() + ".previous");
}

// Both names are built beside the program folder: "/games/x/bin" gives "/games/x/bin.incoming" and
// "/games/x/bin.previous". Sharing a parent is what lets install() finish by renaming folders
// instead of copying files.
fs::path ProgramInstaller::incomingFolder() const {
    return folder_.parent_path() / (folder_.filename().string() + ".incoming");
}

// The heading starts with "#", which readManifest() skips. The stream is closed before it is
// tested, so that a failed flush also throws.
void ProgramInstaller::writeManifest(const fs::path& folder, const std::vector<std::string>& files) {
    std::ofstream out(folder / kManifestName, std::ios::trunc);
    out << "# Installed by Vellorian: an update replaces this folder only while it holds nothing else.\n";
    for (const auto& f : files) out << f << '\n';
    out.close();
    if (!out) throw std::runtime_error("cannot write " + (folder / kManifestName).string());
}

// Compares what is on disk with the manifest, in that direction only: a listed file that has been
// deleted is no reason to refuse, an unlisted one is. symlink_status() makes a program folder that
// is itself a symbolic link count as no folder.
std::optional<std::string> ProgramInstaller::checkFolder() const {
    std::error_code ec;
    const std::string name = folder_.string();
    if (!fs::is_directory(fs::symlink_status(folder_, ec))) return "the program folder " + name + " is not a folder";
    const auto manifest = readManifest(folder_);
    if (!manifest)
        return "the program folder " + name + " has no list of installed files (" + kManifestName +
               "): only a folder laid out by the game's installer is updated";
    // Folders are the game's when they lead to a listed file; every other entry must be listed.
    std::set<std::string> folders;
    // Collects each parent of a listed file: "lib/a/x.so" adds "lib" and "lib/a".
    for (const auto& file : *manifest)
        for (auto slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
            folders.insert(file.substr(0, slash));
    std::vector<std::string> foreign;
    auto walk = fs::recursive_directory_iterator(folder_, ec);
    if (ec) return "cannot read the program folder " + name + ": " + ec.message();
    for (auto it = fs::begin(walk); it != fs::end(walk); it.increment(ec)) {
        if (ec) return "cannot read the program folder " + name + ": " + ec.message();
        const std::string relative = it->path().lexically_relative(folder_).generic_string();
        if (relative == kManifestName) continue;
        // Links are not followed, so a symbolic link is neither a directory nor a regular file
        // here and counts as foreign even when its name is listed.
        const auto status = it->symlink_status(ec);
        const bool listed = fs::is_directory(status) ? folders.contains(relative)
                                                     : fs::is_regular_file(status) && manifest->contains(relative);
        if (listed) continue;
        // A foreign folder is named once, as "name/".
        foreign.push_back(fs::is_directory(status) ? relative + "/" : relative);
        // Without this the walk would go on into the foreign folder and name each thing inside it
        // as well.
        if (fs::is_directory(status)) it.disable_recursion_pending();
    }
    // A failed increment() can leave the iterator at its end, which finishes the loop before the
    // check inside it runs. Without this second check, a folder read only in part would pass as
    // fully checked.
    if (ec) return "cannot read the program folder " + name + ": " + ec.message();
    if (!foreign.empty()) {
        // Directory order is unspecified, so sorting keeps the message stable. At most ten names
        // are shown: 13 foreign entries give ten and "and 3 more".
        std::sort(foreign.begin(), foreign.end());
        std::string list;
        for (std::size_t i = 0; i < foreign.size() && i < 10; ++i) list += (i ? ", " : "") + foreign[i];
        if (foreign.size() > 10) list += " and " + std::to_string(foreign.size() - 10) + " more";
        return "the program folder " + name + " holds files the game did not install: " + list;
    }
    // The update writes beside the program folder too (the download, the new and the old copy).
    for (const auto& folder : {folder_, folder_.parent_path()})
        if (!platform::folderIsWritable(folder)) return "the folder " + folder.string() + " is not writable";
    return std::nullopt;
}

std::optional<std::string> ProgramInstaller::install(const fs::path& archive, const InstallLimits& limits,
                                                     const std::string& expectedVersion) {
    if (auto refusal = checkFolder()) return refusal;
    const fs::path incoming = incomingFolder();
    std::error_code ec;
    fs::remove_all(incoming, ec);  // what a failed earlier attempt left
    // create_directory() also returns false when the folder still exists, so leftovers that could
    // not be removed stop the install instead of mixing with the new files.
    if (!fs::create_directory(incoming, ec)) return "cannot create " + incoming.string() + ": " + ec.message();

    // Removes the unpacked folder and passes the reason on. It may be used only until the exchange
    // succeeds, because after that `incoming` holds the old program. Its own error code keeps a
    // failed removal from hiding the reason.
    auto discard = [&](std::string why) {
        std::error_code ignored;
        fs::remove_all(incoming, ignored);
        return std::optional<std::string>(std::move(why));
    };
    const fs::path program = incoming / executableName_;
    // The file system calls without an error code, and writeManifest(), throw; the catch turns
    // that into a refusal like the others, with the unpacked folder removed.
    try {
        std::vector<std::string> files;
        if (auto error = unpack(archive, incoming, limits, files)) return discard(*error);
        if (!fs::is_regular_file(fs::symlink_status(program)))
            return discard("the package does not hold the program \"" + executableName_ + "\"");
        // Archives from tools that record no Unix mode (any Windows zip tool) would leave it unrunnable.
        fs::permissions(program, fs::perms(0755), fs::perm_options::replace);
        // Written before the exchange, so the new folder never stands in place without its list;
        // the next checkFolder() would refuse it otherwise.
        writeManifest(incoming, files);
    } catch (const std::exception& e) {
        return discard(e.what());
    }
    // A program that cannot even tell its version never replaces one that starts.
    if (auto failure = checkVersion(program, expectedVersion, limits.versionCheckTimeout)) return discard(*failure);

    std::string why;
    if (!platform::exchangeDirectories(incoming, folder_, why)) return discard("cannot swap in the new program: " + why);
    // From here the new program is in place; the old one sits in `incoming` and is kept for now.
    const fs::path previous = previousFolder();
    // A rename cannot replace a folder that still has contents, so an older copy has to go first.
    // If the rename fails, the install still counts as done, and the next install() clears the old
    // program out of the incoming folder.
    fs::remove_all(previous, ec);
    fs::rename(incoming, previous, ec);
    if (ec) spdlog::warn("Update: the old program stays in {} ({})", incoming.string(), ec.message());
    return std::nullopt;
}

// Leaves quietly when there is no copy, which is the case at every start that does not follow an
// update. A failed removal is logged and not thrown, so the copy simply stays.
void ProgramInstaller::removePreviousCopy() const {
    std::error_code ec;
    const fs::path previous = previousFolder();
    if (!fs::exists(fs::symlink_status(previous, ec))) return;
    fs::remove_all(previous, ec);
    if (ec) spdlog::warn("Could not remove {}: {}", previous.string(), ec.message());
    else spdlog::info("Removed {}, the program from before the last update", previous.string());
}

} // namespace host
