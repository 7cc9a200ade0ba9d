// The world's contract: member order, iteration, events and their order, lazy queries, ids.
#include "src/entities/EntityWorld.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace game {
namespace {

// Exercises the record world and its queries through records carrying short labels, so that a
// member order can be compared as a string such as "CBA". Members are stored in a sequence that
// iteration walks from the back. A query starts unconnected, fills itself from the world when its
// members are first read or subscribed to, and from then on follows the world's add, remove and
// reindex calls. Fields written directly on a record reach the queries at the next reindex.
EntityPtr record(std::string label, Fields fields = {}) {
    auto e = std::make_shared<Entity>();
    e->set("label", std::move(label));
    for (auto& [k, v] : fields) e->set(k, v);
    return e;
}

// Needs a record that has a string `label`: the optional is dereferenced without a check.
std::string label(const EntityPtr& e) { return e->get("label")->get<std::string>(); }

std::string labels(const std::vector<EntityPtr>& list) {
    std::string out;
    for (const auto& e : list) out += label(e);
    return out;
}

// Goes through the bucket's own iterator, last member first, whereas `labels` on `entities()`
// shows the stored order.
std::string visit(EntityBucket& b) {
    std::string out;
    for (const auto& e : b) out += label(e);
    return out;
}

// Holds its own pointer to each record, so a test can still ask about one after the world has let
// it go. Letters should differ, since a repeated one would replace the earlier pointer in `r`.
struct Letters {
    EntityWorld world;
    std::map<char, EntityPtr> r;
    explicit Letters(std::string letters) {
        for (char c : letters) r[c] = world.add(record(std::string(1, c), {{"region", "dev"}}));
    }
};

TEST(EntityWorld, SwapRemovalOrders) {
    struct Case {
        std::string members, removed, left;
    };
    // A removed member's slot is taken by the last one. For ABCD minus AB, removing A gives DBC,
    // then removing B moves C up and leaves DC. Removing the last member moves nothing.
    const Case cases[] = {
        {"ABC", "A", "CB"}, {"ABC", "C", "AB"}, {"ABC", "B", "AC"}, {"ABCD", "AB", "DC"}, {"A", "A", ""},
        {"ABC", "CBA", ""},
    };
    for (const auto& c : cases) {
        Letters l(c.members);
        for (char x : c.removed) l.world.remove(l.r[x]);
        EXPECT_EQ(labels(l.world.entities()), c.left) << c.members << " minus " << c.removed;
        for (char x : c.removed) EXPECT_FALSE(l.world.has(l.r[x]));
    }
}

TEST(EntityWorld, IteratesFromLastAndClearsInThatOrderWithEvents) {
    Letters l("ABC");
    EXPECT_EQ(visit(l.world), "CBA");
    std::string removed;
    auto sub = l.world.onEntityRemoved().subscribe([&](const EntityPtr& e) { removed += label(e); });
    l.world.clear();
    EXPECT_EQ(removed, "CBA");
    EXPECT_EQ(l.world.size(), 0u);
}

TEST(EntityWorld, RemovingTheVisitedMemberWhileIteratingIsSafe) {
    Letters l("ABCD");
    std::string seen;
    for (const auto& e : l.world) {
        seen += label(e);
        // Walking backwards makes this work: the member moved into a gap comes from the end and
        // was visited already. Removing B from [A, B, C] gives [A, C], and the walk goes on to A.
        if (label(e) != "C") l.world.remove(e);
    }
    EXPECT_EQ(seen, "DCBA");
    EXPECT_EQ(labels(l.world.entities()), "C");
}

TEST(EntityWorld, AddTwiceDoesNothingTheSecondTime) {
    EntityWorld w;
    auto a = record("A");
    int added = 0;
    auto sub = w.onEntityAdded().subscribe([&](const EntityPtr&) { ++added; });
    EXPECT_EQ(w.add(a), a);
    EXPECT_EQ(w.add(a), a);
    EXPECT_EQ(w.add(nullptr), nullptr);
    EXPECT_EQ(added, 1);
    // The version counts the one real change; repeated and null adds leave it alone, as does
    // removing a record that is no member.
    EXPECT_EQ(w.version(), 1u);
    EXPECT_EQ(w.size(), 1u);
    w.remove(record("stranger"));
    EXPECT_EQ(w.version(), 1u);
}

TEST(EntityWorld, LateQueryHoldsReverseOrderThenAppends) {
    Letters l("ABC");
    // Filling walks the world from its last member, which gives CBA; D arrives later through an
    // event and goes to the end.
    auto& q = l.world.with({"region"});
    EXPECT_FALSE(q.isConnected());
    EXPECT_EQ(labels(q.entities()), "CBA");
    l.world.add(record("D", {{"region", "x"}}));
    EXPECT_EQ(labels(q.entities()), "CBAD");
}

TEST(EntityWorld, UnconnectedQueryIgnoresAddsUntilFirstRead) {
    EntityWorld w;
    auto& q = w.with({"region"});
    w.add(record("A", {{"region", "dev"}}));
    w.add(record("B"));
    EXPECT_FALSE(q.isConnected());
    EXPECT_FALSE(q.has(w.first()));  // `has` alone does not connect
    EXPECT_EQ(q.size(), 1u);
    EXPECT_TRUE(q.isConnected());
}

TEST(EntityWorld, SubscribingConnectsTheQuery) {
    Letters l("AB");
    auto& q = l.world.with({"region"});
    std::string added;
    // The subscriber is in place when the query connects, so it hears the members join.
    auto sub = q.onEntityAdded().subscribe([&](const EntityPtr& e) { added += label(e); });
    EXPECT_TRUE(q.isConnected());
    EXPECT_EQ(added, "BA");
    l.world.add(record("C", {{"region", "x"}}));
    EXPECT_EQ(added, "BAC");
}

TEST(EntityWorld, DisconnectedQueryKeepsMembersAndRefillsOnConnect) {
    Letters l("AB");
    auto& q = l.world.with({"region"});
    q.connect();
    q.disconnect();
    // C joins the world unseen. The next read walks C, B, A and skips the two already held, so C
    // lands after them and BA becomes BAC.
    l.world.add(record("C", {{"region", "x"}}));
    EXPECT_EQ(labels(q.entities()), "BAC");  // reading connects again and adds what is missing
}

TEST(EntityWorld, DirectWritesAreSeenOnlyAfterReindex) {
    EntityWorld w;
    auto devOnly = makeTest([](const Entity& e) { return e.get("region") == Value("dev"); });
    auto& q = w.with({"region"}).where(devOnly);
    q.connect();  // connected before the add: the add itself must file the record
    auto a = w.add(record("A", {{"region", "dev"}}));
    ASSERT_TRUE(q.has(a));
    a->set("region", "dev2");
    EXPECT_TRUE(q.has(a));
    w.reindex(a);
    EXPECT_FALSE(q.has(a));
    EXPECT_EQ(q.size(), 0u);
}

TEST(EntityWorld, QueriesFoundByNamesAndTestIdentity) {
    EntityWorld w;
    auto t = makeTest([](const Entity&) { return true; });
    auto same = makeTest([](const Entity&) { return true; });
    // Order and repeats of names do not matter, nor the order the conditions are chained in.
    EXPECT_EQ(&w.with({"b", "a"}), &w.with({"a", "b", "a", ""}));
    EXPECT_EQ(&w.with({"a"}).without({"c"}), &w.without({"c"}).with({"a"}));
    // The braces hold required names, excluded names and tests, in that order; the doubled t
    // counts once.
    EXPECT_EQ(&w.query({{"x"}, {"y"}, {t, t}}), &w.with({"x"}).without({"y"}).where(t));
    // A test is one by identity: an equal-looking function is another test.
    EXPECT_EQ(&w.where(t), &w.where(t));
    EXPECT_NE(&w.where(t), &w.where(same));
    // Names required and names excluded are different conditions.
    EXPECT_NE(&w.with({"a"}), &w.without({"a"}));
    EXPECT_NE(&w.with({"a"}), &w.with({"a"}).without({"c"}));
    EXPECT_NE(&w.with({"a", "b"}), &w.with({"a"}).without({"b"}));
    EXPECT_NE(&w.with({"a"}), &w.with({"a"}).where(t));
}

TEST(EntityWorld, TestsRunOnlyOnRecordsThatPassTheNameChecks) {
    EntityWorld w;
    int calls = 0;
    auto& q = w.with({"region"}).without({"hidden"}).where(makeTest([&](const Entity& e) {
        ++calls;
        return e.get("region")->get<std::string>() == "dev";  // reads `region` unchecked
    }));
    q.connect();
    // A lacks `region` and B carries `hidden`, so neither reaches the test, which dereferences
    // `region` and depends on that order.
    w.add(record("A"));
    w.add(record("B", {{"region", "dev"}, {"hidden", true}}));
    EXPECT_EQ(calls, 0);
    auto c = w.add(record("C", {{"region", "dev"}}));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(q.has(c));
}

TEST(EntityWorld, AddEventsReachQueriesBeforeOtherWorldSubscribers) {
    EntityWorld w;
    auto& q = w.with({"region"});
    std::vector<std::string> log;
    auto worldSub = w.onEntityAdded().subscribe([&](const EntityPtr& e) {
        log.push_back("world " + label(e) + (q.has(e) ? " in query" : " not in query"));
    });
    // Subscribing connects the query, which happens after the world subscriber was added. The
    // query is still served first, so the world subscriber finds its membership up to date.
    auto querySub = q.onEntityAdded().subscribe([&](const EntityPtr& e) { log.push_back("query " + label(e)); });
    w.add(record("A", {{"region", "dev"}}));
    EXPECT_EQ(log, (std::vector<std::string>{"query A", "world A in query"}));
}

TEST(EntityWorld, DuringRemovalOtherSubscribersSeeAMemberWithoutQueriesOrId) {
    EntityWorld w;
    auto& q = w.with({"region"});
    auto a = w.add(record("A", {{"region", "dev"}}));
    // Asking gives the record its id now, so "none" below shows the id being withdrawn rather than
    // not yet given.
    ASSERT_EQ(w.id(a), 0u);
    std::vector<std::string> log;
    auto querySub = q.onEntityRemoved().subscribe([&](const EntityPtr& e) {
        log.push_back(std::string("query, in query: ") + (q.has(e) ? "yes" : "no"));
    });
    auto worldSub = w.onEntityRemoved().subscribe([&](const EntityPtr& e) {
        log.push_back(std::string("world, member: ") + (w.has(e) ? "yes" : "no") + ", in query: " +
                      (q.has(e) ? "yes" : "no") + ", id: " + (w.id(e) ? "some" : "none"));
    });
    w.remove(a);
    EXPECT_EQ(log, (std::vector<std::string>{"query, in query: yes", "world, member: yes, in query: no, id: none"}));
    EXPECT_FALSE(w.has(a));
}

TEST(EntityWorld, RemoveComponentIsSeenBySubscribersBeforeTheFieldGoes) {
    EntityWorld w;
    auto& q = w.with({"region"});
    auto a = w.add(record("A", {{"region", "dev"}}));
    std::optional<Value> seen;
    // The handler reads the record while it is leaving the query, so the old value must still be
    // there; erasing the field first would leave `seen` empty.
    auto sub = q.onEntityRemoved().subscribe([&](const EntityPtr& e) { seen = e->get("region"); });
    w.removeComponent(a, "region");
    EXPECT_EQ(seen, Value("dev"));
    EXPECT_FALSE(a->has("region"));
    EXPECT_FALSE(q.has(a));
    w.removeComponent(a, "region");  // absent: nothing
    auto loose = record("B", {{"region", "x"}});
    w.removeComponent(loose, "region");  // not a member: just deleted
    EXPECT_FALSE(loose->has("region"));
}

TEST(EntityWorld, AddComponentAndUpdateReindex) {
    EntityWorld w;
    auto& q = w.with({"region"});
    auto& flagged = w.with({"flag"});
    auto a = w.add(record("A"));
    q.connect();
    flagged.connect();
    w.addComponent(a, "region", "dev");
    EXPECT_TRUE(q.has(a));
    w.addComponent(a, "region", "other");  // present: unchanged
    EXPECT_EQ(a->get("region"), Value("dev"));
    w.update(a, "flag", true);
    EXPECT_TRUE(flagged.has(a));
    w.update(a, Value{{"flag2", 1}});
    EXPECT_EQ(a->get("flag2"), Value(1));
    // The function form may change the record itself and return further fields to merge. The
    // reindex comes after the erase, so the query notices that `region` is gone.
    w.update(a, [](Entity& e) -> std::optional<Value> {
        e.erase("region");
        return Value{{"done", true}};
    });
    EXPECT_FALSE(q.has(a));
    EXPECT_EQ(a->get("done"), Value(true));
}

TEST(EntityWorld, IdsAreLazyAndNeverReused) {
    Letters l("AB");
    auto& w = l.world;
    // Ids are handed out on first request, not on joining: B asks first and gets 0. After B
    // leaves, 0 finds nothing, and on its return B gets 2, since 1 belongs to A.
    EXPECT_EQ(w.id(l.r['B']), 0u);
    EXPECT_EQ(w.id(l.r['A']), 1u);
    EXPECT_EQ(w.id(l.r['B']), 0u);
    EXPECT_EQ(w.entity(1), l.r['A']);
    w.remove(l.r['B']);
    EXPECT_EQ(w.id(l.r['B']), std::nullopt);
    EXPECT_EQ(w.entity(0), nullptr);
    w.add(l.r['B']);
    EXPECT_EQ(w.id(l.r['B']), 2u);
    EXPECT_EQ(w.id(record("stranger")), std::nullopt);
}

TEST(EntityWorld, RecordsAreSharedByIdentityNotContent) {
    EntityWorld w;
    auto a = w.add(record("same"));
    auto b = w.add(record("same"));
    EXPECT_EQ(w.size(), 2u);
    w.remove(a);
    EXPECT_TRUE(w.has(b));
    EXPECT_EQ(label(a), "same");  // removal does not destroy the record
}

TEST(EntityEvent, SameCallbackOnceAndNewSubscribersAnnounced) {
    EntityEvent ev;
    int calls = 0, announced = 0;
    auto onSub = ev.onSubscribe().connect([&](const EntityCallbackRef&) { ++announced; });
    auto cb = std::make_shared<const EntityCallback>([&](const EntityPtr&) { ++calls; });
    auto h1 = ev.subscribe(cb);
    auto h2 = ev.subscribe(cb);
    ev.emit(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(announced, 2);
    // Both handles stand for one registration of the same callback object, so it runs once per
    // emit though it was announced twice. Dropping the first handle ends that registration even
    // while `h2` is held.
    h1.reset();
    ev.emit(nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(EntityEvent, CallbackRemovedBeforeItsTurnIsSkipped) {
    EntityEvent ev;
    std::string log;
    // Declared ahead of `first`, whose callback captures it by reference and drops it in mid-emit.
    core::Connection second;
    auto first = ev.subscribe([&](const EntityPtr&) {
        log += "1";
        second.reset();
    });
    second = ev.subscribe([&](const EntityPtr&) { log += "2"; });
    auto third = ev.subscribe([&](const EntityPtr&) { log += "3"; });
    ev.emit(nullptr);
    EXPECT_EQ(log, "13");
    EXPECT_EQ(ev.size(), 2u);
}

} // namespace
} // namespace game
