/*
 * Looks up brotli-compressed files by key in one shared blob and unpacks them on request. The
 * constructor checks every entry's range and indexes the keys, so later lookups can use offsets
 * unchecked. Exact reads stop at the given key, while serving a path first decodes and normalises
 * it, then tries page fallbacks.
 */
#include "host/assettable/AssetTable.hpp"

#include <brotli/decode.h>
#include <spdlog/spdlog.h>

#include <stdexcept>

namespace host {

AssetTable::AssetTable(std::span<const AssetEntry> entries, std::span<const std::uint8_t> blob)
    : entries_(entries), blob_(blob) {
    byKey_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AssetEntry& e = entries[i];
        // The first test keeps the subtraction from wrapping, and subtracting avoids an
        // overflowing sum. With a 100-byte blob, offset 90 and size 20 fail because 20 exceeds the
        // 10 bytes left.
        if (e.offset > blob.size() || e.compressedSize > blob.size() - e.offset)
            throw std::invalid_argument("asset table entry " + std::string(e.key) + " lies outside the blob");
        if (!byKey_.emplace(e.key, i).second)
            throw std::invalid_argument("asset table key " + std::string(e.key) + " appears twice");
    }
}

const AssetEntry* AssetTable::find(std::string_view key) const {
    const auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &entries_[it->second];
}

std::optional<assets::AssetFile> AssetTable::read(std::string_view key) const {
    const AssetEntry* e = find(key);
    if (!e) return std::nullopt;
    return decompress(*e);
}

std::optional<assets::AssetFile> AssetTable::decompress(const AssetEntry& e) const {
    assets::AssetFile file;
    file.contentType = std::string(e.contentType);
    file.bytes.resize(e.rawSize);
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    std::size_t decoded = file.bytes.size();
    const BrotliDecoderResult r = BrotliDecoderDecompress(e.compressedSize, blob_.data() + e.offset, &decoded,
                                                          file.bytes.data());
    // The declared raw size must come out exactly; anything else is a damaged entry.
    if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != e.rawSize) {
        spdlog::error("Asset table entry {} does not decompress", e.key);
        return std::nullopt;
    }
    return file;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Decodes in a single pass: "%41" gives 4 * 16 + 1 = 65, "A", while "%2541" gives "%41" and is not
// decoded again. A malformed or cut-off escape is copied unchanged.
std::string AssetTable::percentDecode(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && hexDigit(path[i + 1]) >= 0 && hexDigit(path[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(path[i + 1]) * 16 + hexDigit(path[i + 2])));
            i += 2;
        } else {
            out.push_back(path[i]);
        }
    }
    return out;
}

std::optional<assets::AssetFile> AssetTable::serve(std::string_view path) const {
    std::string key = percentDecode(path);
    // Drops one trailing slash, so "/docs/" becomes "/docs" and "/" becomes empty, which selects
    // the start page.
    if (!key.empty() && key.back() == '/') key.pop_back();
    if (key.empty()) key = "/index.html";
    // The window asks for its start document as "index.html"; keys always start with "/".
    if (key.front() != '/') key.insert(key.begin(), '/');
    // An entry that is found but damaged returns nothing; the fallbacks are for missing keys only.
    if (const AssetEntry* e = find(key)) return decompress(*e);

    spdlog::warn("Asset table: no entry for {}, answering with a fallback", key);
    // For "/docs" this tries "/docs.html", "/docs/index.html", then "/index.html".
    for (const std::string& candidate : {key + ".html", key + "/index.html", std::string("/index.html")})
        if (const AssetEntry* e = find(candidate)) return decompress(*e);
    return std::nullopt;
}

} // namespace host
