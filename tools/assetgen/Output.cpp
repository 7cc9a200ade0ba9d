/*
 * Saves each asset to disk, then records its size under its key; the lock guards only the map.
 */
#include "tools/assetgen/Output.hpp"

namespace assetgen {

void Output::put(std::string_view key, const void* data, std::size_t size) {
    // Dropping the leading slash keeps the path relative; an absolute one would replace the root.
    writeFile(root_ / std::filesystem::path(std::string(key.substr(1))), data, size);
    std::lock_guard lock(mutex_);
    written_[std::string(key)] = size;
}

std::map<std::string, std::size_t> Output::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

} // namespace assetgen
