#pragma once
// What worlds and queries share: an ordered set of records with constant-time add, remove and
// membership test. Removal moves the last member into the hole, so it changes the order.
// Iteration visits the members from the last to the first and tolerates removal of the member
// being visited.
#include "src/entities/EntityEvent.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace game {

class EntityWorld;

class EntityBucket {
public:
    EntityBucket(const EntityBucket&) = delete;
    EntityBucket& operator=(const EntityBucket&) = delete;
    virtual ~EntityBucket() = default;

    // The members in bucket order. Reading them connects a query.
    const std::vector<EntityPtr>& entities() {
        prepareRead();
        return entities_;
    }
    std::size_t size() { return entities().size(); }
    EntityPtr first() {
        const auto& e = entities();
        return e.empty() ? nullptr : e.front();
    }
    bool has(const Entity* entity) const { return entity && positions_.count(entity) != 0; }
    bool has(const EntityPtr& entity) const { return has(entity.get()); }
    std::uint64_t version() const { return version_; }

    // Subscribing to either connects a query.
    EntityEvent& onEntityAdded() { return onEntityAdded_; }
    EntityEvent& onEntityRemoved() { return onEntityRemoved_; }

    // The world this bucket belongs to (itself for a world).
    virtual EntityWorld& world() = 0;

    // Calls `f(record)` for every member from the last to the first. `f` may remove members.
    template <class F>
    void forEach(F&& f) {
        prepareRead();
        for (std::size_t i = entities_.size(); i > 0;) {
            i = std::min(i, entities_.size());
            if (i == 0) break;
            --i;
            EntityPtr e = entities_[i];
            f(e);
        }
    }

    // Range-for over the members, last first; each step yields a record (not a reference into the
    // bucket, which removal would rewrite).
    class Iterator {
    public:
        EntityPtr operator*() const { return bucket_->entities_[index_]; }
        Iterator& operator++() {
            index_ = std::min(index_, bucket_->entities_.size());
            index_ = index_ == 0 ? kEnd : index_ - 1;
            return *this;
        }
        bool operator==(const Iterator& o) const { return index_ == o.index_; }

    private:
        friend class EntityBucket;
        static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
        Iterator(EntityBucket* b, std::size_t i) : bucket_(b), index_(i) {}
        EntityBucket* bucket_;
        std::size_t index_;
    };
    Iterator begin() {
        prepareRead();
        return Iterator(this, entities_.empty() ? Iterator::kEnd : entities_.size() - 1);
    }
    Iterator end() { return Iterator(this, Iterator::kEnd); }

protected:
    EntityBucket() = default;
    virtual void prepareRead() {}

    // Appends and announces; nothing for null or a member.
    const EntityPtr& addMember(const EntityPtr& entity);
    // Announces (still a member), then moves the last member into its slot.
    const EntityPtr& removeMember(const EntityPtr& entity);

    std::vector<EntityPtr> entities_;

private:
    std::unordered_map<const Entity*, std::size_t> positions_;
    std::uint64_t version_ = 0;
    EntityEvent onEntityAdded_;
    EntityEvent onEntityRemoved_;
};

} // namespace game
