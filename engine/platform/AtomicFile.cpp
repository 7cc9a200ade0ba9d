#include "engine/platform/AtomicFile.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {
namespace fs = std::filesystem;

bool writeFileAtomically(const fs::path& file, std::string_view value, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Write beside the target and rename over it: readers see the old bytes or the new, never half of them.
    fs::path temp = file;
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
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return fail("cannot replace " + file.string() + ": " + ec.message());
    }
#ifndef _WIN32
    // The rename is an entry of the folder: until the folder is synced too, a power cut can bring
    // the old file back or leave no file at all. A file system that cannot sync folders (EINVAL)
    // gives no more than this anyway.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && (::fsync(dir) == 0 || errno == EINVAL);
    const int syncErrno = errno;
    if (dir >= 0) ::close(dir);
    if (!synced) return fail("cannot sync " + folder.string() + ": " + std::generic_category().message(syncErrno));
#endif
    return true;
}

} // namespace platform
