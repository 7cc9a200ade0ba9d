#include "engine/platform/KeyValueStore.hpp"

#include "engine/core/ExitGuard.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {
namespace fs = std::filesystem;

namespace {
bool validKey(const std::string& key) {
    if (key.empty() || key.size() > 128 || key.front() == '.') return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}
} // namespace

FileKeyValueStore::FileKeyValueStore(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    if (folder_.empty()) return;
    fs::create_directories(folder_, ec);
    available_ = !ec && fs::is_directory(folder_, ec);
}

std::optional<fs::path> FileKeyValueStore::fileFor(const std::string& key) const {
    if (!validKey(key)) return std::nullopt;
    return folder_ / key;
}

std::optional<std::string> FileKeyValueStore::get(const std::string& key) const {
    if (!available_) return std::nullopt;
    const auto file = fileFor(key);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileKeyValueStore::set(const std::string& key, const std::string& value, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!available_) return fail("the storage folder " + folder_.string() + " is not available");
    const auto file = fileFor(key);
    if (!file) return fail("invalid key \"" + key + "\"");

    // The process may be ended from another thread meanwhile (a close request): it waits for this
    // write to be whole and synced first, so a change the player made is never lost at exit.
    const core::CompleteBeforeExit whole;
    // Write beside the target and rename over it: readers see the old text or the new, never half of one.
    fs::path temp = *file;
    temp += ".tmp";
    std::FILE* f = std::fopen(temp.string().c_str(), "wb");
    if (!f) return fail("cannot create " + temp.string() + ": " + std::generic_category().message(errno));
    bool ok = std::fwrite(value.data(), 1, value.size(), f) == value.size() && std::fflush(f) == 0;
#ifndef _WIN32
    ok = ok && ::fsync(::fileno(f)) == 0;
#endif
    const int writeErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    std::error_code ec;
    if (!ok) {
        fs::remove(temp, ec);
        return fail("cannot write " + temp.string() + ": " + std::generic_category().message(writeErrno));
    }
    fs::rename(temp, *file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return fail("cannot replace " + file->string() + ": " + ec.message());
    }
#ifndef _WIN32
    // The rename is an entry of the folder: until the folder is synced too, a power cut can bring
    // the old record back or leave no file at all. A file system that cannot sync folders (EINVAL)
    // gives no more than this anyway.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && (::fsync(dir) == 0 || errno == EINVAL);
    const int syncErrno = errno;
    if (dir >= 0) ::close(dir);
    if (!synced) return fail("cannot sync " + folder_.string() + ": " + std::generic_category().message(syncErrno));
#endif
    return true;
}

} // namespace platform
