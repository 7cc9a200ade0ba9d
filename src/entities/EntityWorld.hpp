#pragma once
// An entity world: the records of one kind of thing, the queries made of it, and ids handed out
// on demand.
//
// Event order, which the lists and the simulation rely on:
//  - add: the record joins, then the world's own handler (subscribed first, at construction) lets
//    every query evaluate it in creation order (a query that wants it fires its own added event
//    there), then the other subscribers of the world run;
//  - remove: the world's own handler takes the record out of every query (each firing its own
//    removed event) and forgets its id; then the other subscribers run, while the record is still
//    a member of the world but of no query and without an id; then it leaves the world.
// Writing a field directly changes no membership: call `reindex` (or use addComponent,
// removeComponent, update) to let the queries see it.
#include "src/entities/EntityQuery.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace game {

class EntityWorld final : public EntityBucket {
public:
    EntityWorld();
    ~EntityWorld() override;

    EntityWorld& world() override { return *this; }

    EntityPtr add(EntityPtr entity);
    EntityPtr remove(EntityPtr entity);
    // Removes every member, the last first, each with its own events.
    void clear();

    EntityQuery& with(std::initializer_list<std::string_view> names);
    EntityQuery& without(std::initializer_list<std::string_view> names);
    EntityQuery& where(EntityTestRef test);
    // Finds the query with these conditions (after normalising them), or makes it.
    EntityQuery& query(QueryConditions conditions);
    // Every query made of this world, in creation order.
    const std::vector<std::unique_ptr<EntityQuery>>& queries() const { return queries_; }

    // Lets every query evaluate a member against `view` (the record itself by default).
    void reindex(const EntityPtr& entity, const Entity* view = nullptr);
    // Sets an absent component, then reindexes. Nothing when it is present.
    void addComponent(const EntityPtr& entity, std::string_view name, Value value);
    // Deletes a present component. The queries see the record without it first, so a query that
    // lets the record go announces that while the field is still there.
    void removeComponent(const EntityPtr& entity, std::string_view name);
    // Changes fields, then reindexes: through a function (which may return an object of fields to
    // copy in), one named field, or an object of fields.
    EntityPtr update(const EntityPtr& entity, const std::function<std::optional<Value>(Entity&)>& change);
    EntityPtr update(const EntityPtr& entity, std::string_view name, Value value);
    EntityPtr update(const EntityPtr& entity, const Value& fields);

    // The member's id, handed out on first request (0, 1, ..., never reused); none for a non-member.
    std::optional<std::uint64_t> id(const EntityPtr& entity);
    EntityPtr entity(std::uint64_t id) const;

private:
    std::vector<std::unique_ptr<EntityQuery>> queries_;
    std::unordered_map<std::string, EntityQuery*> queriesByKey_;
    std::unordered_map<const Entity*, std::uint64_t> entityToId_;
    std::unordered_map<std::uint64_t, EntityPtr> idToEntity_;
    std::uint64_t nextId_ = 0;
    std::vector<const Entity*> leaving_;  // records whose removal is being announced
    core::Connection ownAdded_, ownRemoved_;
};

} // namespace game
