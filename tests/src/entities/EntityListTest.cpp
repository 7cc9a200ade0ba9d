// EntityList: one child per member, kept across rebuilds while its record stays.
#include "src/entities/EntityList.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"

#include <gtest/gtest.h>

namespace game {
namespace {

// Checks how a list keeps one child object per record of a world or query. The build callback
// counts its calls in `built`, while a child adjusts `alive` on construction and destruction, so
// the two counters tell a kept child from a rebuilt one. World changes only mark the list as
// pending; `loop.runDue()` performs the rebuild, so tests call it before reading the new contents.
struct Child {
    EntityPtr entity;
    int* alive;
    explicit Child(EntityPtr e, int* counter) : entity(std::move(e)), alive(counter) { ++*alive; }
    ~Child() { --*alive; }
};

struct ListFixture : ::testing::Test {
    core::ManualClock clock;
    core::EventLoop loop{clock};
    EntityWorld world;
    int alive = 0, built = 0;
    EntityList<Child>::Build build = [this](const EntityPtr& e) {
        ++built;
        return std::make_unique<Child>(e, &alive);
    };
    EntityPtr make(std::string region) {
        auto e = std::make_shared<Entity>();
        e->set("region", std::move(region));
        return e;
    }
};

TEST_F(ListFixture, BuildsOneChildPerMemberInSourceOrderKeyedById) {
    auto a = world.add(make("dev")), b = world.add(make("dev"));
    EntityList<Child> list(world, build);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.items()[0].entity, a);
    EXPECT_EQ(list.items()[1].entity, b);
    EXPECT_EQ(list.items()[0].id, *world.id(a));
    EXPECT_EQ(alive, 2);
}

TEST_F(ListFixture, RebuildsAtTheNextTurnKeepingChildrenThatStay) {
    auto a = world.add(make("dev")), b = world.add(make("dev"));
    EntityList<Child> list(world, build);
    const Child* childOfB = list.items()[1].child.get();
    // Removal moves the last member into the gap, so [a, b] becomes [b], and adding c gives [b,
    // c]. With a, b and c built once each, `built` ends at 3 while two children remain.
    world.remove(a);
    auto c = world.add(make("dev"));
    EXPECT_TRUE(list.rebuildPending());
    EXPECT_EQ(list.size(), 2u);  // nothing changes inside the events
    loop.runDue();
    EXPECT_FALSE(list.rebuildPending());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.items()[0].entity, b);
    EXPECT_EQ(list.items()[0].child.get(), childOfB);
    EXPECT_EQ(list.items()[1].entity, c);
    EXPECT_EQ(built, 3);
    EXPECT_EQ(alive, 2);
}

TEST_F(ListFixture, FieldChangesDoNotRebuildChildren) {
    auto a = world.add(make("dev"));
    EntityList<Child> list(world, build);
    // Writing the field and reindexing leaves the world's membership as it was, so the list has no
    // child to make.
    a->set("region", "elsewhere");
    world.reindex(a);
    loop.runDue();
    EXPECT_EQ(built, 1);
}

TEST_F(ListFixture, FollowsAQueryAndANewSourceKeepingSharedMembers) {
    auto a = world.add(make("dev")), b = world.add(make("dev2"));
    auto inDev = makeTest([](const Entity& e) { return e.get("region") == Value("dev"); });
    auto& devQuery = world.with({"region"}).where(inDev);
    EXPECT_FALSE(devQuery.isConnected());
    EntityList<Child> list(devQuery, build);
    EXPECT_TRUE(devQuery.isConnected());
    ASSERT_EQ(list.size(), 1u);
    const Child* childOfA = list.items()[0].child.get();
    // A change of source takes effect at once, without a turn of the loop. Children are matched by
    // record, so a keeps its object although its position moves from 0 to 1.
    list.setSource(world.with({"region"}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.items()[1].entity, a);  // the fresh query holds [b, a]
    EXPECT_EQ(list.items()[1].child.get(), childOfA);
    EXPECT_EQ(list.items()[0].entity, b);
    world.remove(b);
    loop.runDue();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(alive, 1);
}

TEST_F(ListFixture, DestroyingTheListDestroysChildrenAndCancelsThePendingRebuild) {
    world.add(make("dev"));
    {
        EntityList<Child> list(world, build);
        world.add(make("dev"));
    }
    EXPECT_EQ(alive, 0);
    loop.runDue();  // the posted rebuild finds the list gone
    EXPECT_EQ(built, 1);
}

} // namespace
} // namespace game
