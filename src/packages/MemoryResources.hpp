#pragma once
// In-memory resources: bytes registered under a URL of their own, which the texture cache accepts
// like an asset key. A resource lives as long as someone holds its handle (a package loader's
// result); when the last handle goes, its URL is unregistered and `released` fires with it, so the
// cache can let go of the texture it made from those bytes.
//
//   auto r = resources.add("terrain_1024/DefaultMaterial_Albedo.jpg", std::move(bytes));
//   cache.request(r->url());     // "mem://1/terrain_1024/DefaultMaterial_Albedo.jpg"
//
// Game thread only: handles are made, looked up and dropped there (decoding jobs carry the bytes,
// not the handle).
#include "engine/core/Signal.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

using ResourceBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class MemoryResources;

class MemoryResource {
public:
    ~MemoryResource();
    MemoryResource(const MemoryResource&) = delete;
    MemoryResource& operator=(const MemoryResource&) = delete;
    const std::string& url() const { return url_; }
    const ResourceBytes& bytes() const { return bytes_; }

private:
    friend class MemoryResources;
    struct Registry;
    MemoryResource(std::string url, ResourceBytes bytes, std::weak_ptr<Registry> registry)
        : url_(std::move(url)), bytes_(std::move(bytes)), registry_(std::move(registry)) {}
    std::string url_;
    ResourceBytes bytes_;
    std::weak_ptr<Registry> registry_;
};

class MemoryResources {
public:
    static constexpr std::string_view kScheme = "mem://";

    MemoryResources();
    MemoryResources(const MemoryResources&) = delete;
    MemoryResources& operator=(const MemoryResources&) = delete;

    // Registers `bytes` under a new URL, unique for the run; `name` only makes the URL readable.
    std::shared_ptr<const MemoryResource> add(std::string_view name, std::vector<std::uint8_t> bytes);
    // The live resource with this URL, or null.
    std::shared_ptr<const MemoryResource> find(std::string_view url) const;
    static bool isMemoryUrl(std::string_view url) { return url.starts_with(kScheme); }
    // Resources whose handles are still held.
    std::size_t liveCount() const;
    // Fires on the game thread with the URL of each resource as its last handle goes.
    core::Signal<const std::string&>& released();

private:
    std::shared_ptr<MemoryResource::Registry> registry_;
};

struct MemoryResource::Registry {
    std::unordered_map<std::string, std::weak_ptr<const MemoryResource>> live;
    std::uint64_t next = 1;
    core::Signal<const std::string&> released;
};

} // namespace game
