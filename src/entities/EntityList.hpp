#pragma once
// EntityList keeps one child per member of a world or query, in the source's order, each child
// identified by the world's id of its record. Adds and removes mark the list for a rebuild, which
// runs at the event loop's next turn (before the next frame is drawn), never inside the event: a
// removed record is still a member while its removal is announced, and the child being destroyed
// may be the one whose timer tick caused the removal. A rebuild keeps the children of records that
// stay with everything they hold, builds children for new members and destroys those of records
// that left. Changes inside a record never rebuild its child.
#include "engine/core/EventLoop.hpp"
#include "engine/core/Lifetime.hpp"
#include "src/entities/EntityWorld.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace game {

template <class Child>
class EntityList {
public:
    using Build = std::function<std::unique_ptr<Child>(const EntityPtr&)>;
    struct Item {
        std::uint64_t id;
        EntityPtr entity;
        std::unique_ptr<Child> child;
    };

    EntityList(EntityBucket& source, Build build) : build_(std::move(build)) { follow(source); }
    ~EntityList() {
        lifetime_.end();
        unfollow();
    }
    EntityList(const EntityList&) = delete;
    EntityList& operator=(const EntityList&) = delete;

    // Follows another source; children of records that are members of both stay.
    void setSource(EntityBucket& source) {
        if (source_ == &source) return;
        unfollow();
        follow(source);
    }
    EntityBucket& source() const { return *source_; }

    // The children, in the source's order as of the last rebuild.
    const std::vector<Item>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool rebuildPending() const { return pending_; }

    // Brings the children up to date with the source now.
    void rebuild() {
        pending_ = false;
        const auto& members = source_->entities();
        EntityWorld& world = source_->world();
        // Ids are small and dense (handed out from 0, never reused), so a flat table from id to
        // current slot finds the children to keep without hashing.
        std::uint64_t maxId = 0;
        for (const auto& item : items_) maxId = std::max(maxId, item.id);
        std::vector<std::size_t> slotOf(items_.empty() ? 0 : maxId + 1, kNone);
        for (std::size_t i = 0; i < items_.size(); ++i) slotOf[items_[i].id] = i;
        std::vector<Item> next;
        next.reserve(members.size());
        for (const auto& e : members) {
            const auto id = world.id(e);
            if (!id) continue;
            std::unique_ptr<Child> child;
            if (*id < slotOf.size() && slotOf[*id] != kNone) child = std::move(items_[slotOf[*id]].child);
            next.push_back(Item{*id, e, std::move(child)});
        }
        // Children of records that left go before new ones are built.
        items_.clear();
        for (auto& item : next)
            if (!item.child) item.child = build_(item.entity);
        items_ = std::move(next);
    }

private:
    void follow(EntityBucket& source) {
        source_ = &source;
        rebuild();
        // Subscribed after reading the members, in the same call: nothing can slip in between.
        auto mark = [this](const EntityPtr&) { schedule(); };
        added_ = source.onEntityAdded().subscribe(mark);
        removed_ = source.onEntityRemoved().subscribe(mark);
    }
    void unfollow() {
        added_.reset();
        removed_.reset();
    }
    void schedule() {
        if (pending_) return;
        pending_ = true;
        core::EventLoop::current().post([this, alive = lifetime_.watch()] {
            if (alive.alive() && pending_) rebuild();
        });
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    Build build_;
    EntityBucket* source_ = nullptr;
    std::vector<Item> items_;
    bool pending_ = false;
    core::Lifetime lifetime_;  // posted rebuilds check it
    core::Connection added_, removed_;
};

} // namespace game
