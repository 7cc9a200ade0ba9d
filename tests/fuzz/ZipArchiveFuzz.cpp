// The package reader: any bytes at all must give one result per asked-for name or a named error, never
// a crash, a leak, or an entry larger than the limits allow.
#include "tests/fuzz/FuzzTarget.hpp"

#include "engine/archive/ZipArchive.hpp"

#include <string>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string names[] = {"DefaultMaterial_Albedo.jpg", "1024x1024_normalmap.png", "a.png", "dir/a.png"};
    // Small limits keep every run fast while letting the fuzzer cross them.
    const archive::ArchiveLimits limits{.maxArchiveBytes = 1 << 20, .maxEntryBytes = 1 << 16};
    const auto result = archive::extractEntries({data, size}, names, limits);
    if (const auto* entries = std::get_if<archive::Extracted>(&result)) {
        FUZZ_CHECK(entries->size() == std::size(names));
        for (std::size_t i = 0; i < entries->size(); ++i) {
            FUZZ_CHECK((*entries)[i].name == names[i]);
            if ((*entries)[i].bytes) FUZZ_CHECK((*entries)[i].bytes->size() <= limits.maxEntryBytes);
        }
    } else {
        FUZZ_CHECK(!std::get<archive::ArchiveError>(result).message.empty());
    }
    return 0;
}
