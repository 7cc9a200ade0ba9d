#pragma once
// A live subset of a world: the members that have every `with` component, none of the `without`
// components, and pass every test. A query is made unconnected and holds nothing; it connects on
// its first read (`entities`, `size`, `first`, iteration) or its first subscriber, and from then
// on follows the world's adds, removes and reindexes. Queries are made and owned by their world.
#include "src/entities/EntityBucket.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace game {

using EntityTest = std::function<bool(const Entity&)>;
// A test is identified by its object: the same object gives the same query.
using EntityTestRef = std::shared_ptr<const EntityTest>;

inline EntityTestRef makeTest(EntityTest test) { return std::make_shared<const EntityTest>(std::move(test)); }

// The number of a test in the registry shared by every world: each distinct test object gets the
// next number the first time any query sees it. The registry keeps the object, so a number is
// never handed to another test.
int testNumber(const EntityTestRef& test);

struct QueryConditions {
    std::vector<std::string> with;
    std::vector<std::string> without;
    std::vector<EntityTestRef> tests;
    // Sorts and de-duplicates the names (dropping empty ones) and drops repeated tests.
    void normalise();
    // with names, ':', without names, ':', test numbers, each list joined by commas.
    std::string key() const;
};

class EntityQuery final : public EntityBucket {
public:
    EntityQuery(EntityWorld& world, QueryConditions conditions);

    EntityWorld& world() override { return *world_; }
    const std::vector<std::string>& withNames() const { return conditions_.with; }
    const std::vector<std::string>& withoutNames() const { return conditions_.without; }
    const std::vector<EntityTestRef>& tests() const { return conditions_.tests; }
    const std::string& key() const { return key_; }

    bool isConnected() const { return connected_; }
    void connect();
    // Stops following the world; the members stay until it connects again.
    void disconnect() { connected_ = false; }

    // The query of the same world with these conditions added.
    EntityQuery& with(std::initializer_list<std::string_view> names);
    EntityQuery& without(std::initializer_list<std::string_view> names);
    EntityQuery& where(EntityTestRef test);

    // Whether `view` has what the query asks for.
    bool wants(const Entity& view) const;
    // Adds or removes `entity` according to `view` (the record itself by default). Unconnected
    // queries ignore it.
    void evaluate(const EntityPtr& entity, const Entity* view = nullptr);
    // Removes `entity` if it is a member, connected or not (the world's removal does this).
    void drop(const EntityPtr& entity) { removeMember(entity); }

private:
    void prepareRead() override { connect(); }

    EntityWorld* world_;
    QueryConditions conditions_;
    std::string key_;
    ComponentMask withMask_ = 0, withoutMask_ = 0;
    std::vector<std::string> withByName_, withoutByName_;  // names that have no bit
    bool connected_ = false;
    core::Connection connectOnAdded_, connectOnRemoved_;
};

} // namespace game
