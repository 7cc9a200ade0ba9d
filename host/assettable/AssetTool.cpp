// assettool: looks into the embedded table.
//   assettool list                 key, content type, compressed and raw size of every entry
//   assettool extract <key> <file> writes one entry, decompressed
//   assettool extract-all <dir>    writes every entry under <dir> at its key
#include "host/assettable/AssetTable.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Returns false after printing the reason, so the caller only has to turn the result into an exit
// code. An empty result from read() covers a missing key as well as an entry that does not
// decompress, and in both cases the target file is left untouched.
bool writeEntry(const host::AssetTable& table, std::string_view key, const std::filesystem::path& file) {
    const auto data = table.read(key);
    if (!data) {
        std::fprintf(stderr, "assettool: no entry %.*s\n", int(key.size()), key.data());
        return false;
    }
    // A bare name such as "a.png" has no parent path, so there is no folder to create.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data->bytes.data()), static_cast<std::streamsize>(data->bytes.size()));
    if (!out) {
        std::fprintf(stderr, "assettool: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const host::AssetTable& table = host::AssetTable::instance();
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "list" && argc == 2) {
        unsigned long long packed = 0, raw = 0;
        for (const auto& e : table.entries()) {
            std::printf("%-48.*s %-26.*s %10u %10u\n", int(e.key.size()), e.key.data(), int(e.contentType.size()),
                        e.contentType.data(), e.compressedSize, e.rawSize);
            packed += e.compressedSize;
            raw += e.rawSize;
        }
        std::printf("%zu entries, %llu bytes compressed, %llu raw\n", table.entries().size(), packed, raw);
        return 0;
    }
    if (cmd == "extract" && argc == 4) return writeEntry(table, argv[2], argv[3]) ? 0 : 1;
    if (cmd == "extract-all" && argc == 3) {
        bool ok = true;
        // substr(1) drops the key's leading "/": appending an absolute path would discard the
        // target folder, so "out" / "/index.html" would be "/index.html" instead of
        // "out/index.html". writeEntry() stands before "&& ok" so that one failed entry does not
        // keep the later ones from being written.
        for (const auto& e : table.entries())
            ok = writeEntry(table, e.key, std::filesystem::path(argv[2]) / std::string(e.key.substr(1))) && ok;
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "usage: assettool list | extract <key> <file> | extract-all <dir>\n");
    return 2;
}
