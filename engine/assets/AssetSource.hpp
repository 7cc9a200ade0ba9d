#pragma once
// Where the game's data assets come from: the host's embedded table answers by path key
// (for example "/assets/grass-1a2b3c4d.png") with the decompressed file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct AssetFile {
    std::vector<std::uint8_t> bytes;
    std::string contentType;
};

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // Thread-safe. Nothing when no entry has that key.
    virtual std::optional<AssetFile> read(std::string_view key) const = 0;
};

} // namespace assets
