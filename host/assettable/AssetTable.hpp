#pragma once
// The embedded asset table: every data file the game needs, Brotli-compressed inside the
// executable and found by its path key ("/index.html", "/assets/grass3_128-BQGHsxFl.png").
// Entries are decompressed on request, each time they are requested; the loaders' caches make
// that once per key in practice.
//
//   const host::AssetTable& table = host::AssetTable::instance();   // the embedded table
//   auto file = table.read("/assets/world_01b-DwRYGxcn.gltf");       // exact key, or nothing
//   auto page = table.serve("/some/path/");                          // the host's request rules
#include "engine/assets/AssetSource.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace host {

struct AssetEntry {
    std::string_view key;
    std::string_view contentType;
    std::uint64_t offset = 0;  // into the blob
    std::uint32_t compressedSize = 0;
    std::uint32_t rawSize = 0;
};

class AssetTable final : public assets::AssetSource {
public:
    // `entries` and `blob` must outlive the table (the embedded ones are static data).
    AssetTable(std::span<const AssetEntry> entries, std::span<const std::uint8_t> blob);

    // The table built into the executable (defined by the `host_assets` library).
    static const AssetTable& instance();

    // Exact key; nothing when the key is missing or its entry does not decompress. Thread-safe.
    std::optional<assets::AssetFile> read(std::string_view key) const override;

    // A request from the window: percent-decodes the path and drops a trailing "/" (empty means
    // "/index.html"); a missing key is reported on the error output and tried again with ".html",
    // then "/index.html" appended, and finally as "/index.html". So any path yields the entry
    // document, unless the table has none.
    std::optional<assets::AssetFile> serve(std::string_view path) const;

    const AssetEntry* find(std::string_view key) const;
    std::span<const AssetEntry> entries() const { return entries_; }

    // "%41" becomes "A"; a "%" not followed by two hex digits is kept as it is.
    static std::string percentDecode(std::string_view path);

private:
    std::optional<assets::AssetFile> decompress(const AssetEntry& e) const;

    std::span<const AssetEntry> entries_;
    std::span<const std::uint8_t> blob_;
    std::unordered_map<std::string_view, std::size_t> byKey_;
};

} // namespace host
