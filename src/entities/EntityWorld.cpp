/*
 * Keeps the queries of a world in step with its members and hands out ids lazily. Joining and
 * leaving reach the queries through two handlers the world subscribes to itself, while field
 * changes reach them through `reindex`. Queries are owned by a list and found again by a key built
 * from their conditions. Both id maps are filled together in `id` and emptied together when a
 * record leaves, and the id-to-record map shares ownership of the record.
 */
#include "src/entities/EntityWorld.hpp"

#include <algorithm>

namespace game {

// The world subscribes here, ahead of any outside code, so its queries are up to date before other
// subscribers run.
EntityWorld::EntityWorld() {
    ownAdded_ = onEntityAdded().subscribe([this](const EntityPtr& e) { reindex(e); });
    ownRemoved_ = onEntityRemoved().subscribe([this](const EntityPtr& e) {
        for (auto& q : queries_) q->drop(e);
        if (auto it = entityToId_.find(e.get()); it != entityToId_.end()) {
            // The id is read through `it`, so this entry has to go before the one `it` points to.
            idToEntity_.erase(it->second);
            entityToId_.erase(it);
        }
    });
}

EntityWorld::~EntityWorld() = default;

EntityPtr EntityWorld::add(EntityPtr entity) {
    addMember(entity);
    return entity;
}

EntityPtr EntityWorld::remove(EntityPtr entity) {
    // A null check is left to `has`; a record that is not a member comes back untouched and fires
    // no events.
    if (!has(entity)) return entity;
    // While its removal is announced the record is still a member, but it has no id to give.
    leaving_.push_back(entity.get());
    removeMember(entity);
    // Membership ended in the call above, so `has` alone now keeps `id` from answering. The mark
    // must not outlive the call, because a raw pointer left here would deny an id to the record if
    // it were added again.
    std::erase(leaving_, entity.get());
    return entity;
}

void EntityWorld::clear() {
    forEach([this](const EntityPtr& e) { remove(e); });
}

EntityQuery& EntityWorld::with(std::initializer_list<std::string_view> names) {
    QueryConditions c;
    for (auto n : names) c.with.emplace_back(n);
    return query(std::move(c));
}

EntityQuery& EntityWorld::without(std::initializer_list<std::string_view> names) {
    QueryConditions c;
    for (auto n : names) c.without.emplace_back(n);
    return query(std::move(c));
}

EntityQuery& EntityWorld::where(EntityTestRef test) {
    QueryConditions c;
    c.tests.push_back(std::move(test));
    return query(std::move(c));
}

EntityQuery& EntityWorld::query(QueryConditions conditions) {
    // Normalising comes first so that equivalent conditions give one key and share one query. The
    // key is taken before the conditions are moved into the new query.
    conditions.normalise();
    const std::string key = conditions.key();
    if (auto it = queriesByKey_.find(key); it != queriesByKey_.end()) return *it->second;
    auto& q = queries_.emplace_back(std::make_unique<EntityQuery>(*this, std::move(conditions)));
    // The map holds a plain pointer to the query object, which stays put when the vector of owners
    // grows.
    queriesByKey_.emplace(key, q.get());
    return *q;
}

void EntityWorld::reindex(const EntityPtr& entity, const Entity* view) {
    if (!has(entity)) return;
    // Index loop: a subscriber of a query may make new queries while we walk.
    for (std::size_t i = 0; i < queries_.size(); ++i) queries_[i]->evaluate(entity, view);
}

void EntityWorld::addComponent(const EntityPtr& entity, std::string_view name, Value value) {
    if (!entity || entity->has(name)) return;
    // When the record refuses the value, nothing has changed and the queries are not run.
    if (!entity->set(name, std::move(value))) return;
    reindex(entity);
}

void EntityWorld::removeComponent(const EntityPtr& entity, std::string_view name) {
    if (!entity || !entity->has(name)) return;
    if (has(entity)) {
        // The queries judge a copy that already lacks the field, while their events carry the real
        // record, which still has it. Erasing first would leave subscribers of the removed event
        // without the old value.
        EntityPtr future = entity->clone();
        future->erase(name);
        reindex(entity, future.get());
    }
    entity->erase(name);
}

EntityPtr EntityWorld::update(const EntityPtr& entity, const std::function<std::optional<Value>(Entity&)>& change) {
    if (!entity) return entity;
    // The function may change the record in place and return nothing; the queries run either way,
    // after all changes.
    if (auto fields = change(*entity); fields && fields->is_object())
        for (const auto& [name, value] : fields->items()) entity->set(name, value);
    reindex(entity);
    return entity;
}

EntityPtr EntityWorld::update(const EntityPtr& entity, std::string_view name, Value value) {
    if (!entity) return entity;
    entity->set(name, std::move(value));
    reindex(entity);
    return entity;
}

EntityPtr EntityWorld::update(const EntityPtr& entity, const Value& fields) {
    if (!entity) return entity;
    if (fields.is_object())
        for (const auto& [name, value] : fields.items()) entity->set(name, value);
    reindex(entity);
    return entity;
}

std::optional<std::uint64_t> EntityWorld::id(const EntityPtr& entity) {
    // A record being removed is still a member here. Without the second check, a subscriber asking
    // for its id after the handler had cleared the maps would create a new entry that nothing
    // removes.
    if (!has(entity) || std::find(leaving_.begin(), leaving_.end(), entity.get()) != leaving_.end())
        return std::nullopt;
    // Inserts the next id only if the record has none; the counter moves on only when that id was
    // used, so repeated calls return the same number.
    auto [it, fresh] = entityToId_.emplace(entity.get(), nextId_);
    if (fresh) {
        idToEntity_.emplace(nextId_, entity);
        ++nextId_;
    }
    return it->second;
}

EntityPtr EntityWorld::entity(std::uint64_t id) const {
    auto it = idToEntity_.find(id);
    return it == idToEntity_.end() ? nullptr : it->second;
}

} // namespace game
