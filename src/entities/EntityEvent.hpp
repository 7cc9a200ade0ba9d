#pragma once
// The event type of worlds and queries: an ordered set of callbacks that take a record, called
// synchronously in subscription order. A callback is identified by its object (EntityCallbackRef):
// subscribing the same object twice keeps it once (either handle then unsubscribes it). The event
// announces its own new subscribers through a secondary event, made when first asked for; queries
// connect themselves through it.
#include "engine/core/Signal.hpp"
#include "src/entities/Entity.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace game {

using EntityCallback = std::function<void(const EntityPtr&)>;
using EntityCallbackRef = std::shared_ptr<const EntityCallback>;

class EntityEvent {
public:
    EntityEvent();
    EntityEvent(const EntityEvent&) = delete;
    EntityEvent& operator=(const EntityEvent&) = delete;

    // The returned handle unsubscribes when reset or destroyed (release() keeps the subscription).
    [[nodiscard]] core::Connection subscribe(EntityCallbackRef callback);
    [[nodiscard]] core::Connection subscribe(EntityCallback callback) {
        return subscribe(std::make_shared<const EntityCallback>(std::move(callback)));
    }
    void unsubscribe(const EntityCallbackRef& callback);

    // Calls every subscriber in subscription order. Callbacks may subscribe or unsubscribe while it
    // runs: one removed before its turn is not called, one added is called from the next emit on.
    void emit(const EntityPtr& entity) const;

    std::size_t size() const { return state_->live; }
    bool empty() const { return state_->live == 0; }

    // Fires with every callback that subscribes from now on.
    core::Signal<const EntityCallbackRef&>& onSubscribe();

private:
    struct State {
        std::vector<EntityCallbackRef> subscribers;  // null: unsubscribed during an emit
        std::size_t live = 0;
        int emitting = 0;
        bool holes = false;
        void remove(const EntityCallback* callback);
        void compact();
    };
    std::shared_ptr<State> state_;
    std::unique_ptr<core::Signal<const EntityCallbackRef&>> onSubscribe_;
};

} // namespace game
