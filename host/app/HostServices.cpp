#include "host/app/HostServices.hpp"

#include "engine/platform/ProgramFiles.hpp"

#include <SDL2/SDL.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <variant>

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

// The whole file, or why it cannot be read. Runs on the reader thread.
std::variant<std::vector<std::uint8_t>, std::string> readInScope(const std::vector<fs::path>& scope,
                                                                 const std::string& path, std::uint64_t maxBytes) {
    std::error_code ec;
    const fs::path requested(path);
    if (!requested.is_absolute()) return "path is not absolute: " + path;
    const fs::path real = fs::canonical(requested, ec);
    if (ec) return "file not found: " + path;
    bool admitted = false;
    for (const auto& folder : scope) admitted = admitted || isWithin(real, folder);
    if (!admitted) return "path not allowed on the configured scope: " + path;
    if (!fs::is_regular_file(real, ec)) return "not a regular file: " + path;
    const std::uintmax_t size = fs::file_size(real, ec);
    if (ec) return "cannot read file: " + path;
    if (size > maxBytes) return "file is larger than " + std::to_string(maxBytes) + " bytes: " + path;
    std::ifstream in(real, std::ios::binary);
    if (!in) return "cannot open file: " + path;
    // The size seen bounds the read: a file that grows meanwhile is refused, not read on.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size) return "cannot read file: " + path;
    if (in.peek() != std::ifstream::traits_type::eof()) return "file changed while it was read: " + path;
    return bytes;
}

} // namespace

HostServices::HostServices(core::EventLoop& loop, fs::path resourceDir, fs::path userDataDir)
    : loop_(loop), resourceDir_(std::move(resourceDir)), userDataDir_(std::move(userDataDir)) {}

void HostServices::exit(int exitCode) { loop_.quit(exitCode); }

void HostServices::resolvePath(const std::string& path, int directory, std::function<void(std::string)> onResult,
                               OnError onError) {
    const fs::path* base = directory == kResourceDirectory ? &resourceDir_
                           : directory == kUserDataDirectory ? &userDataDir_ : nullptr;
    if (!base) {
        loop_.post([onError, directory] { onError("unknown base directory code " + std::to_string(directory)); });
        return;
    }
    if (base->empty()) {
        loop_.post([onError] { onError("there is no per-user data folder"); });
        return;
    }
    // A plain join: the file need not exist, and readFile checks the scope later.
    loop_.post([onResult, joined = (*base / path).string()] { onResult(joined); });
}

std::vector<fs::path> HostServices::readScope() const {
    std::vector<fs::path> scope;
    std::error_code ec;
    std::vector<fs::path> folders{resourceDir_, resourceDir_.parent_path() / "packages"};
    if (!userDataDir_.empty()) folders.push_back(userDataDir_ / "packages");
    for (const auto& folder : folders) {
        auto canonical = fs::canonical(folder, ec);
        if (!ec) scope.push_back(canonical);
    }
    return scope;
}

void HostServices::readFile(const std::string& path, std::function<void(std::vector<std::uint8_t>)> onResult,
                            OnError onError) {
    readFileLimited(path, std::numeric_limits<std::uint64_t>::max(), std::move(onResult), std::move(onError));
}

void HostServices::readFileLimited(const std::string& path, std::uint64_t maxBytes,
                                   std::function<void(std::vector<std::uint8_t>)> onResult, OnError onError) {
    // The scope is taken now, on the game thread; the job touches nothing of `this` after that.
    reader_.submit([loop = &loop_, scope = readScope(), path, maxBytes, onResult, onError] {
        auto answer = readInScope(scope, path, maxBytes);
        loop->post([answer = std::move(answer), onResult, onError]() mutable {
            if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&answer)) onResult(std::move(*bytes));
            else onError(std::get<std::string>(answer));
        });
    });
}

fs::path executableFolder() {
    // Links resolved: started through the launcher <prefix>/bin/vellorian, this is still the program
    // folder under <prefix>/lib/vellorian, beside which the packages lie.
    if (const fs::path program = platform::runningExecutable(); !program.empty()) return program.parent_path();
    char* base = SDL_GetBasePath();
    if (!base) return fs::current_path();
    fs::path folder(base);  // ends with a separator
    SDL_free(base);
    return folder.parent_path();
}

} // namespace host
