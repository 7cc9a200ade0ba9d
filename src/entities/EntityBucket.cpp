#include "src/entities/EntityBucket.hpp"

namespace game {

const EntityPtr& EntityBucket::addMember(const EntityPtr& entity) {
    if (!entity || has(entity)) return entity;
    positions_.emplace(entity.get(), entities_.size());
    entities_.push_back(entity);
    ++version_;
    onEntityAdded_.emit(entity);
    return entity;
}

const EntityPtr& EntityBucket::removeMember(const EntityPtr& entity) {
    if (!has(entity)) return entity;
    // Hold the record: the bucket may have been its last owner.
    EntityPtr keep = entity;
    onEntityRemoved_.emit(keep);
    // A subscriber may already have taken it out again.
    auto it = positions_.find(keep.get());
    if (it == positions_.end()) return entity;
    const std::size_t index = it->second;
    positions_.erase(it);
    if (index + 1 != entities_.size()) {
        entities_[index] = std::move(entities_.back());
        positions_[entities_[index].get()] = index;
    }
    entities_.pop_back();
    ++version_;
    return entity;
}

} // namespace game
