#pragma once
// Reads chosen entries of an asset package: the ZIP archive "<packageName>.<ext>" in the folder
// `packages` beside the resource directory or, when that file cannot be read, in the folder
// `packages` of the player's data folder (where players put packages for a game installed by the
// system, whose own folder is not theirs to write), with the same limits. Each entry found becomes an in-memory resource with a
// URL of its own, which the texture cache accepts like an asset key.
//
//   PackageLoader loader(packages, {.packageName = "terrain_1024", .assets = {"1024x1024_normalmap.png"}});
//   auto c = loader.changed().connect([&] { for (auto& r : loader.result()) use(r.asset, r.url); });
//
// A reading starts when the loader is made and again when `packageName` or `ext` changes (new
// `assets` alone read nothing). The host reads the file and a worker inflates the asked-for entries
// only; the result arrives between frames and replaces the previous list as a whole. A reading that
// ends after the loader is gone touches nothing, and one overtaken by a newer reading is dropped.
//
// Failures are logged, never thrown: "Error loading asset:" with {packageName, ext, assets, error}
// when the file or the archive cannot be read (the result stays as it was), "Asset not found:" with
// {packageName, asset} for each name without an entry at exactly that path (its `url` is empty).
//
// The package is outside input: files over 1 GiB are refused before reading, and the archive rules
// of archive::extractEntries apply (stored or deflate only, no encryption, declared sizes enforced,
// 256 MiB per entry). Game thread only.
#include "engine/archive/ZipArchive.hpp"
#include "engine/assets/WorkerPool.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/HostCommands.hpp"
#include "engine/core/Signal.hpp"
#include "src/packages/MemoryResources.hpp"

#include <memory>
#include <string>
#include <vector>

namespace game {

class TextureCache;

// What package loading needs from the program; the App owns one for the whole run.
struct PackageContext {
    core::EventLoop& loop;
    core::HostCommands& host;
    MemoryResources& resources;
    assets::WorkerPool& workers;  // inflating and decoding
    TextureCache& textures;
    archive::ArchiveLimits limits{};
};

struct PackageLoaderParams {
    std::string packageName;
    std::vector<std::string> assets;
    std::string ext = "vell";
};

struct PackageAsset {
    std::string url;    // empty when the package has no such entry
    std::string asset;  // the entry name asked for
};

class PackageLoader {
public:
    PackageLoader(PackageContext& context, PackageLoaderParams params);
    ~PackageLoader();
    PackageLoader(const PackageLoader&) = delete;
    PackageLoader& operator=(const PackageLoader&) = delete;

    // Reads again when the package name or extension differs from the current one.
    void setParams(PackageLoaderParams params);
    const PackageLoaderParams& params() const { return params_; }

    // Empty until a reading succeeds; one record per asked-for name, in order.
    const std::vector<PackageAsset>& result() const { return result_; }
    // True while a reading started by this loader has not finished.
    bool reading() const { return inFlight_ > 0; }
    // Fires when a reading finished, after the result was replaced (or kept, on failure).
    core::Signal<>& changed() { return changed_; }

    // The package folder relative to the resource directory, and relative to the player's data folder.
    static constexpr const char* kFolder = "../packages/";
    static constexpr const char* kUserFolder = "packages/";

private:
    struct Reading;
    void startReading();
    void fail(const std::shared_ptr<const Reading>& reading, const std::string& error);
    void deliver(const std::shared_ptr<const Reading>& reading, archive::Extracted entries);

    PackageContext& context_;
    PackageLoaderParams params_;
    std::vector<PackageAsset> result_;
    // Keeps this reading's entries alive (and so their URLs registered) as long as the result stands.
    std::vector<std::shared_ptr<const MemoryResource>> held_;
    std::uint64_t latest_ = 0;
    int inFlight_ = 0;
    core::Signal<> changed_;
    std::shared_ptr<PackageLoader*> self_;  // callbacks find the loader through this, or nothing once it is gone
};

} // namespace game
