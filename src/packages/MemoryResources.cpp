/*
 * Gives byte buffers URLs of their own and tracks them through weak pointers in a registry, so
 * that dropping the last handle is what unregisters a resource and announces it.
 */
#include "src/packages/MemoryResources.hpp"

namespace game {

MemoryResource::~MemoryResource() {
    // A handle may outlive MemoryResources; the registry is then gone and there is nobody to tell.
    // Erasing before the signal means a listener no longer finds the URL.
    if (auto registry = registry_.lock()) {
        registry->live.erase(url_);
        registry->released.emit(url_);
    }
}

MemoryResources::MemoryResources() : registry_(std::make_shared<MemoryResource::Registry>()) {}

std::shared_ptr<const MemoryResource> MemoryResources::add(std::string_view name, std::vector<std::uint8_t> bytes) {
    std::string url = std::string(kScheme) + std::to_string(registry_->next++) + "/" + std::string(name);
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // make_shared could not reach the private constructor, hence the plain new.
    std::shared_ptr<const MemoryResource> resource(new MemoryResource(url, std::move(shared), registry_));
    registry_->live.emplace(std::move(url), resource);
    return resource;
}

std::shared_ptr<const MemoryResource> MemoryResources::find(std::string_view url) const {
    auto it = registry_->live.find(std::string(url));
    return it == registry_->live.end() ? nullptr : it->second.lock();
}

std::size_t MemoryResources::liveCount() const { return registry_->live.size(); }

core::Signal<const std::string&>& MemoryResources::released() { return registry_->released; }

} // namespace game
