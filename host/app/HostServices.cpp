#include "host/app/HostServices.hpp"

#include <SDL2/SDL.h>
#include <fstream>
#include <iterator>

namespace host {
namespace fs = std::filesystem;

namespace {

bool isWithin(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty()) continue;  // a trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    return f != file.end();
}

} // namespace

HostServices::HostServices(core::EventLoop& loop, fs::path resourceDir) : loop_(loop), resourceDir_(std::move(resourceDir)) {}

void HostServices::exit(int exitCode) { loop_.quit(exitCode); }

void HostServices::resolvePath(const std::string& path, int directory, std::function<void(std::string)> onResult,
                               OnError onError) {
    if (directory != kResourceDirectory) {
        loop_.post([onError, directory] { onError("unknown base directory code " + std::to_string(directory)); });
        return;
    }
    // A plain join: the file need not exist, and readFile checks the scope later.
    loop_.post([onResult, joined = (resourceDir_ / path).string()] { onResult(joined); });
}

std::vector<fs::path> HostServices::readScope() const {
    std::vector<fs::path> scope;
    std::error_code ec;
    for (const auto& folder : {resourceDir_, resourceDir_.parent_path() / "packages"}) {
        auto canonical = fs::canonical(folder, ec);
        if (!ec) scope.push_back(canonical);
    }
    return scope;
}

void HostServices::readFile(const std::string& path, std::function<void(std::vector<std::uint8_t>)> onResult,
                            OnError onError) {
    loop_.post([this, path, onResult, onError] {
        std::error_code ec;
        const fs::path requested(path);
        if (!requested.is_absolute()) return onError("path is not absolute: " + path);
        const fs::path real = fs::canonical(requested, ec);
        if (ec) return onError("file not found: " + path);
        bool admitted = false;
        for (const auto& folder : readScope()) admitted = admitted || isWithin(real, folder);
        if (!admitted) return onError("path not allowed on the configured scope: " + path);
        if (!fs::is_regular_file(real, ec)) return onError("not a regular file: " + path);
        std::ifstream in(real, std::ios::binary);
        if (!in) return onError("cannot open file: " + path);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return onError("cannot read file: " + path);
        onResult(std::move(bytes));
    });
}

fs::path executableFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return fs::current_path();
    fs::path folder(base);  // ends with a separator
    SDL_free(base);
    return folder.parent_path();
}

} // namespace host
