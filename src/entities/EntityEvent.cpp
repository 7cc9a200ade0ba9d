/*
 * Keeps subscribers in a shared state block that `emit` walks by index, so callbacks can change
 * the list or destroy the event during a call. Removal during an emit only nulls the slot, and the
 * slots are swept once the outermost emit ends. Handles refer to the block weakly and so may
 * outlive the event.
 */
#include "src/entities/EntityEvent.hpp"

#include <algorithm>

namespace game {

EntityEvent::EntityEvent() : state_(std::make_shared<State>()) {}

core::Connection EntityEvent::subscribe(EntityCallbackRef callback) {
    if (!callback) return {};
    auto& subs = state_->subscribers;
    const auto* raw = callback.get();
    const bool known = std::any_of(subs.begin(), subs.end(), [&](const auto& s) { return s.get() == raw; });
    if (!known) {
        subs.push_back(callback);
        ++state_->live;
    }
    std::weak_ptr<State> weak = state_;
    core::Connection handle([weak, raw] {
        if (auto s = weak.lock()) s->remove(raw);
    });
    // Fires after the callback is in the list, so a query that connects here also announces its
    // existing members to a new `onEntityAdded` subscriber.
    if (onSubscribe_) onSubscribe_->emit(callback);
    return handle;
}

void EntityEvent::unsubscribe(const EntityCallbackRef& callback) { state_->remove(callback.get()); }

void EntityEvent::State::remove(const EntityCallback* callback) {
    auto it = std::find_if(subscribers.begin(), subscribers.end(), [&](const auto& s) { return s.get() == callback; });
    if (it == subscribers.end()) return;
    --live;
    // Erasing here would shift later subscribers under the running index, and one would be
    // skipped.
    if (emitting > 0) {
        it->reset();
        holes = true;
    } else {
        subscribers.erase(it);
    }
}

void EntityEvent::State::compact() {
    std::erase_if(subscribers, [](const auto& s) { return !s; });
    holes = false;
}

void EntityEvent::emit(const EntityPtr& entity) const {
    // Keep the state alive even if a callback destroys the event's owner.
    auto state = state_;
    const std::size_t n = state->subscribers.size();
    if (n == 0) return;
    ++state->emitting;
    for (std::size_t i = 0; i < n; ++i) {
        if (!state->subscribers[i]) continue;
        EntityCallbackRef callback = state->subscribers[i];  // may be unsubscribed while it runs
        (*callback)(entity);
    }
    // With one emit nested in another the count goes 2, 1, 0; only the last step may sweep, since
    // an outer loop still indexes the list.
    if (--state->emitting == 0 && state->holes) state->compact();
}

core::Signal<const EntityCallbackRef&>& EntityEvent::onSubscribe() {
    if (!onSubscribe_) onSubscribe_ = std::make_unique<core::Signal<const EntityCallbackRef&>>();
    return *onSubscribe_;
}

} // namespace game
