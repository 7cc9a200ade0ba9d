#include "engine/platform/KeyValueStore.hpp"

#include "engine/core/ExitGuard.hpp"
#include "engine/platform/AtomicFile.hpp"

#include <fstream>
#include <sstream>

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
    return writeFileAtomically(*file, value, error);
}

} // namespace platform
