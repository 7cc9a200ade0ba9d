// libFuzzer target for the package reader: any bytes at all must give entries or a named error,
// never a crash, a leak or more memory than the limits allow. Not part of the CMake build (it needs
// clang); build and run it from the project root with:
//
//   clang++-14 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. tests/fuzz/ZipArchiveFuzz.cpp \
//       engine/archive/ZipArchive.cpp -lzip -o /tmp/zip_fuzz
//   mkdir -p /tmp/zip_corpus && cp build/packages/terrain_1024.vell /tmp/zip_corpus/
//   /tmp/zip_fuzz -max_total_time=300 -max_len=65536 /tmp/zip_corpus
#include "engine/archive/ZipArchive.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string names[] = {"DefaultMaterial_Albedo.jpg", "1024x1024_normalmap.png", "a.png"};
    // Small limits keep every run fast while still crossing them.
    const archive::ArchiveLimits limits{.maxArchiveBytes = 1 << 20, .maxEntryBytes = 1 << 20};
    auto result = archive::extractEntries({data, size}, names, limits);
    (void)result;
    return 0;
}
