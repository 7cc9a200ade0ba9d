/*
 * Keys each pushed scene by a fresh id, so handles can go away in any order.
 */
#include "src/view/StandInStack.hpp"

namespace game {

core::Connection StandInStack::push(std::shared_ptr<render::Scene> scene) {
    const std::uint64_t id = nextId_++;
    entries_.emplace_back(id, std::move(scene));
    changed_();
    return core::Connection([this, alive = lifetime_.watch(), id] {
        // Must come first: entries_ and changed_ die with the stack.
        if (!alive.alive()) return;
        std::erase_if(entries_, [id](const auto& e) { return e.first == id; });
        changed_();
    });
}

} // namespace game
