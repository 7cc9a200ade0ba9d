#pragma once
// Where the generators put their files: under the output root at the asset's key (so
// "/assets/x.png" lands in <root>/assets/x.png). Thread-safe; remembers what was written so the
// manifest can be checked against the table's list of keys.
#include "tools/assetgen/FileWriters.hpp"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace assetgen {

class Output {
public:
    explicit Output(std::filesystem::path root) : root_(std::move(root)) {}
    void put(std::string_view key, const void* data, std::size_t size);
    void put(std::string_view key, const Bytes& b) { put(key, b.data(), b.size()); }
    void put(std::string_view key, std::string_view text) { put(key, text.data(), text.size()); }
    const std::filesystem::path& root() const { return root_; }
    std::map<std::string, std::size_t> written() const;

private:
    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::map<std::string, std::size_t> written_;
};

// One generator per family of assets; each writes its keys through the output.
void generateWorld(Output& out);
void generateCliff(Output& out);
void generateCypress(Output& out);
// The close-up terrain model, plus its package (written to `packageFile`).
void generateCloseTerrain(Output& out, const std::filesystem::path& packageFile);
void generateTiles(Output& out);
void generateSounds(Output& out);
void generateDocuments(Output& out, const std::filesystem::path& fontFile);

} // namespace assetgen
