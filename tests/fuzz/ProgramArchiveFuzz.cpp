// An update package is unpacked only after its signature verified, but the unpacker must still hold
// against any archive: whatever it holds, nothing is written outside the program's own folders, the
// player's packages stay untouched, and a refused archive leaves the program exactly as it was.
#include "tests/fuzz/FuzzTarget.hpp"

#include "host/update/ProgramInstaller.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path base = fs::temp_directory_path() / ("vellorian-unpack-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(base, ec);
    const fs::path root = base / "prefix";
    fs::create_directories(root / "bin");
    fs::create_directories(root / "packages");
    writeAll(root / "bin" / "vellorian", "old program");
    writeAll(root / "packages" / "terrain_1024.vell", "player's package");
    const fs::path archive = base / "update.zip";
    writeAll(archive, {reinterpret_cast<const char*>(data), size});

    host::ProgramInstaller installer(root / "bin", "vellorian");
    const auto refused = installer.install(archive, {.maxTotalBytes = 1 << 20, .maxEntries = 64});

    // Only bin/, its kept copy and the packages folder may exist beside each other; no link anywhere.
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(root)) top.insert(e.path().filename().string());
    for (const auto& name : top) FUZZ_CHECK(name == "bin" || name == "bin.previous" || name == "packages");
    for (const auto& e : fs::recursive_directory_iterator(base)) FUZZ_CHECK(!e.is_symlink());
    FUZZ_CHECK(readAll(root / "packages" / "terrain_1024.vell") == "player's package");
    if (refused) {
        FUZZ_CHECK(!refused->empty());
        FUZZ_CHECK(readAll(root / "bin" / "vellorian") == "old program");
        FUZZ_CHECK(!fs::exists(root / "bin.previous"));
    } else {
        FUZZ_CHECK(fs::is_regular_file(root / "bin" / "vellorian"));
        FUZZ_CHECK(readAll(root / "bin.previous" / "vellorian") == "old program");
    }
    fs::remove_all(base, ec);
    return 0;
}
