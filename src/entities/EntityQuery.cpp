/*
 * Decides which records of a world belong to a query and keeps that set current. The constructor
 * normalises the conditions, derives a key from them and turns names into masks; `connect` then
 * tests the world's records, and `evaluate` retests one at a time. Membership changes go through
 * the bucket's add and remove, which announce them. The narrowing calls leave this query unchanged
 * and ask the world for another.
 */
#include "src/entities/EntityQuery.hpp"

#include "src/entities/EntityWorld.hpp"

#include <algorithm>
#include <unordered_map>

namespace game {
namespace {

struct TestRegistry {
    std::vector<EntityTestRef> tests;
    std::unordered_map<const EntityTest*, int> numbers;
};

TestRegistry& testRegistry() {
    static TestRegistry r;
    return r;
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items[i];
    }
    return out;
}

void sortNames(std::vector<std::string>& names) {
    std::erase_if(names, [](const std::string& n) { return n.empty(); });
    // `std::unique` drops only neighbouring repeats, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

} // namespace

int testNumber(const EntityTestRef& test) {
    auto& r = testRegistry();
    // The number is the count of tests stored so far, starting at 0; `emplace` leaves a known
    // test's number untouched.
    auto [it, fresh] = r.numbers.emplace(test.get(), static_cast<int>(r.tests.size()));
    if (fresh) r.tests.push_back(test);
    return it->second;
}

void QueryConditions::normalise() {
    sortNames(with);
    sortNames(without);
    std::vector<EntityTestRef> distinct;
    for (auto& t : tests) {
        if (!t) continue;
        // Compared by address and kept in first-seen order, so the same tests added in another
        // order give another key.
        if (std::none_of(distinct.begin(), distinct.end(), [&](const auto& d) { return d.get() == t.get(); }))
            distinct.push_back(t);
    }
    tests = std::move(distinct);
}

std::string QueryConditions::key() const {
    std::string numbers;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (i) numbers += ',';
        numbers += std::to_string(testNumber(tests[i]));
    }
    // Example: with {b, a, a}, no `without` names and test number 0 gives "a,b::0" after
    // normalising.
    return join(with) + ':' + join(without) + ':' + numbers;
}

EntityQuery::EntityQuery(EntityWorld& world, QueryConditions conditions)
    : world_(&world), conditions_(std::move(conditions)) {
    // Must precede the key and the masks, so that names given in another order or twice lead to
    // the same key.
    conditions_.normalise();
    key_ = conditions_.key();
    for (const auto& n : conditions_.with) {
        const int bit = componentBit(n);
        if (bit == kNoComponentBit) withByName_.push_back(n);
        else withMask_ |= maskOf(bit);
    }
    for (const auto& n : conditions_.without) {
        const int bit = componentBit(n);
        if (bit == kNoComponentBit) withoutByName_.push_back(n);
        else withoutMask_ |= maskOf(bit);
    }
    // The first subscriber to either event connects the query.
    connectOnAdded_ = onEntityAdded().onSubscribe().connect([this](const EntityCallbackRef&) { connect(); });
    connectOnRemoved_ = onEntityRemoved().onSubscribe().connect([this](const EntityCallbackRef&) { connect(); });
}

void EntityQuery::connect() {
    if (connected_) return;
    // Set before the walk: `evaluate` ignores an unconnected query, and a callback that reads this
    // query during the walk would otherwise start a second one.
    connected_ = true;
    world_->forEach([this](const EntityPtr& e) { evaluate(e); });
}

bool EntityQuery::wants(const Entity& view) const {
    const ComponentMask m = view.mask();
    // Every `with` bit must be there: asking for 101, a record with 001 fails. For `without`, a
    // single shared bit is enough to reject.
    if ((m & withMask_) != withMask_) return false;
    for (const auto& n : withByName_)
        if (!view.has(n)) return false;
    if ((m & withoutMask_) != 0) return false;
    for (const auto& n : withoutByName_)
        if (view.has(n)) return false;
    // Tests run last, so a test sees only views that already satisfy both name lists.
    for (const auto& t : conditions_.tests)
        if (!(*t)(view)) return false;
    return true;
}

void EntityQuery::evaluate(const EntityPtr& entity, const Entity* view) {
    if (!connected_) return;
    // Only the verdict comes from `view`; the record added or removed is `entity`. A changed copy
    // can thus settle membership while the record itself is still unchanged.
    const bool wanted = wants(view ? *view : *entity);
    const bool member = has(entity);
    if (wanted && !member) addMember(entity);
    else if (!wanted && member) removeMember(entity);
}

EntityQuery& EntityQuery::with(std::initializer_list<std::string_view> names) {
    // Works on a copy, because this query's key and masks were fixed when it was made.
    QueryConditions c = conditions_;
    for (auto n : names) c.with.emplace_back(n);
    return world_->query(std::move(c));
}

EntityQuery& EntityQuery::without(std::initializer_list<std::string_view> names) {
    QueryConditions c = conditions_;
    for (auto n : names) c.without.emplace_back(n);
    return world_->query(std::move(c));
}

EntityQuery& EntityQuery::where(EntityTestRef test) {
    QueryConditions c = conditions_;
    c.tests.push_back(std::move(test));
    return world_->query(std::move(c));
}

} // namespace game
