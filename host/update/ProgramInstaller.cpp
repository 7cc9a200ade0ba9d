#include "host/update/ProgramInstaller.hpp"

#include "engine/platform/ProgramFiles.hpp"

#include <spdlog/spdlog.h>
#include <zip.h>

#include <fstream>
#include <memory>
#include <vector>

namespace host {
namespace fs = std::filesystem;
namespace {

using ZipArchive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

// A relative path of plain names: no root, no drive, no "..", no ".", no empty part, no backslash.
std::optional<fs::path> safeRelativePath(const std::string& name) {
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

EntryKind entryKind(zip_t* zip, zip_uint64_t index, const std::string& name) {
    EntryKind kind;
    kind.directory = !name.empty() && name.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        // Unix mode bits as the archive records them, whatever system unpacks it.
        constexpr std::uint32_t kTypeMask = 0170000, kRegular = 0100000, kDirectory = 0040000;
        const std::uint32_t mode = attributes >> 16;
        const std::uint32_t type = mode & kTypeMask;
        if (type != 0 && type != kRegular && type != kDirectory) kind.refused = true;
        if (type == kDirectory) kind.directory = true;
        kind.executable = (mode & 0111) != 0;
    }
    return kind;
}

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
        if (static_cast<std::uint64_t>(n) > budget) return std::string("the archive unpacks to more than allowed");
        budget -= static_cast<std::uint64_t>(n);
        out.write(buffer.data(), n);
        if (!out) return "cannot write " + target.string();
    }
    out.close();
    if (!out) return "cannot write " + target.string();
    // Only the executable bit carries over; ownership bits such as setuid never do.
    fs::permissions(target, executable ? fs::perms(0755) : fs::perms(0644), fs::perm_options::replace);
    return std::nullopt;
}

std::optional<std::string> unpack(const fs::path& archive, const fs::path& into, const InstallLimits& limits) {
    int code = 0;
    ZipArchive zip(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code), &zip_discard);
    if (!zip) {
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
        const char* raw = zip_get_name(zip.get(), index, ZIP_FL_ENC_RAW);
        const std::string name = raw ? raw : "";
        const auto relative = safeRelativePath(name);
        if (!relative) return "unsafe entry name \"" + name + "\"";
        const EntryKind kind = entryKind(zip.get(), index, name);
        if (kind.refused) return "entry \"" + name + "\" is neither a file nor a folder";
        const fs::path target = into / *relative;
        if (kind.directory) {
            fs::create_directories(target);
            continue;
        }
        if (fs::exists(fs::symlink_status(target))) return "entry \"" + name + "\" appears twice";
        if (auto error = extractFile(zip.get(), index, target, kind.executable, budget)) return error;
    }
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

fs::path ProgramInstaller::incomingFolder() const {
    return folder_.parent_path() / (folder_.filename().string() + ".incoming");
}

void ProgramInstaller::writeManifest(const fs::path& folder, const std::vector<std::string>& files) {
    std::ofstream out(folder / kManifestName);
    for (const auto& f : files) out << f << '\n';
}

std::optional<std::string> ProgramInstaller::install(const fs::path& archive, const InstallLimits& limits,
                                                     const std::string&) {
    const fs::path incoming = incomingFolder();
    std::error_code ec;
    fs::remove_all(incoming, ec);  // what a failed earlier attempt left
    if (!fs::create_directory(incoming, ec)) return "cannot create " + incoming.string() + ": " + ec.message();

    auto discard = [&](std::string why) {
        std::error_code ignored;
        fs::remove_all(incoming, ignored);
        return std::optional<std::string>(std::move(why));
    };
    try {
        if (auto error = unpack(archive, incoming, limits)) return discard(*error);
    } catch (const fs::filesystem_error& e) {
        return discard(e.what());
    }
    const auto program = fs::symlink_status(incoming / executableName_, ec);
    if (!fs::is_regular_file(program)) return discard("the package does not hold the program \"" + executableName_ + "\"");

    std::string why;
    if (!platform::exchangeDirectories(incoming, folder_, why)) return discard("cannot swap in the new program: " + why);
    // From here the new program is in place; the old one sits in `incoming` and is kept for now.
    const fs::path previous = previousFolder();
    fs::remove_all(previous, ec);
    fs::rename(incoming, previous, ec);
    if (ec) spdlog::warn("Update: the old program stays in {} ({})", incoming.string(), ec.message());
    return std::nullopt;
}

void ProgramInstaller::removePreviousCopy() const {
    std::error_code ec;
    const fs::path previous = previousFolder();
    if (!fs::exists(fs::symlink_status(previous, ec))) return;
    fs::remove_all(previous, ec);
    if (ec) spdlog::warn("Could not remove {}: {}", previous.string(), ec.message());
    else spdlog::info("Removed {}, the program from before the last update", previous.string());
}

} // namespace host
