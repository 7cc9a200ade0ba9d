#pragma once
// The program's textures by URL, with pending loads: a scene asks for a URL each time it is
// evaluated, and either gets the texture or learns it is not ready yet (the loading scene stands in
// meanwhile). Each URL is loaded once; a second request while the first load runs finds it pending;
// a load that failed stays failed and is not retried.
//
//   auto got = cache.request(url);            // starts the load on first request
//   if (got.status == TextureStatus::Ready) material->map = got.texture;
//   auto c = cache.settled().connect([&](const std::string&) { evaluateAgain(); });
//
// URLs are in-memory resources (package entries, see MemoryResources) or keys of the embedded asset
// table. An in-memory URL's entry is dropped when its resource is released: the texture then lives
// only as long as the materials that use it, so reading packages over and over does not pile up.
// Decoding runs on the given workers; results arrive through the event loop. Game thread only.
#include "engine/assets/AssetSource.hpp"
#include "engine/assets/WorkerPool.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/textures/Texture.hpp"
#include "src/packages/MemoryResources.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace game {

enum class TextureStatus {
    None,     // empty URL, or a URL nothing can be read from
    Pending,  // loading
    Ready,
    Failed,   // the image could not be read or decoded; stays so
};

struct TextureLookup {
    TextureStatus status = TextureStatus::None;
    std::shared_ptr<render::Texture> texture;  // set when Ready
};

class TextureCache {
public:
    TextureCache(core::EventLoop& loop, MemoryResources& resources, assets::WorkerPool& workers,
                 const assets::AssetSource* embedded = nullptr);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture at `url`, starting its load when the URL is new.
    TextureLookup request(std::string_view url);
    // What the cache holds for `url`, without starting anything.
    TextureLookup peek(std::string_view url) const;
    // Fires with the URL when a load has finished, ready or failed.
    core::Signal<const std::string&>& settled() { return settled_; }

    // URLs with an entry (pending, ready or failed).
    std::size_t size() const { return entries_.size(); }
    // Loads started since the cache was made.
    std::size_t loadsStarted() const { return loadsStarted_; }

private:
    struct Entry {
        TextureStatus status = TextureStatus::Pending;
        std::shared_ptr<render::Texture> texture;
    };
    void finish(const std::string& url, std::shared_ptr<render::TextureDesc> desc, const std::string& error);

    core::EventLoop& loop_;
    MemoryResources& resources_;
    assets::WorkerPool& workers_;
    const assets::AssetSource* embedded_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t loadsStarted_ = 0;
    core::Signal<const std::string&> settled_;
    core::Connection released_;
    std::shared_ptr<TextureCache*> self_;  // decode results find the cache through this, or nothing once it is gone
};

} // namespace game
