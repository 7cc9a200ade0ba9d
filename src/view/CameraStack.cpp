/*
 * Each pushed camera gets its own id, so handles can be dropped in any order and each removes just
 * its own entry.
 */
#include "src/view/CameraStack.hpp"

namespace game {

std::shared_ptr<render::Camera> CameraStack::currentPtr() const {
    return entries_.empty() ? fallback_ : entries_.back().camera;
}

core::Connection CameraStack::push(std::shared_ptr<render::Camera> camera) {
    const std::uint64_t id = nextId_++;
    entries_.push_back({id, std::move(camera)});
    changed_.emit();
    return core::Connection([this, alive = lifetime_.watch(), id] {
        if (!alive.alive()) return;
        // Read before the erase: dropping a camera below the top leaves the current one as it was,
        // so nothing is emitted.
        const bool wasCurrent = !entries_.empty() && entries_.back().id == id;
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
        if (wasCurrent) changed_.emit();
    });
}

} // namespace game
