/*
 * Gives each texture a process-wide id and keeps a mutex-guarded set of the live ones, which the
 * constructor and destructor maintain.
 */
#include "engine/render/textures/Texture.hpp"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace render {
namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_set<const Texture*> live;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

Texture::Texture(TextureDesc d) : desc_(std::move(d)) {
    static std::atomic<std::uint64_t> next{1};
    id_ = next++;
    auto& r = registry();
    const std::scoped_lock lock(r.mutex);
    r.live.insert(this);
}

Texture::~Texture() {
    auto& r = registry();
    const std::scoped_lock lock(r.mutex);
    r.live.erase(this);
}

// The lock is held during every visit, so a texture cannot finish dying while visited, and `visit`
// must not create or destroy a Texture or it would deadlock.
void Texture::forEachLive(const std::function<void(const Texture&)>& visit) {
    auto& r = registry();
    const std::scoped_lock lock(r.mutex);
    for (const Texture* t : r.live) visit(*t);
}

} // namespace render
