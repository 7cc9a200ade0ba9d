// The four kinds: defaults made afresh per record, further fields, names and formulas.
#include "src/entities/EntityRegion.hpp"
#include "src/entities/Factories.hpp"
#include "src/entities/Formulas.hpp"
#include "src/entities/Names.hpp"
#include "src/entities/Worlds.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace game {
namespace {

// Checks the factories that create records and file them in the shared NPC, site and workshop
// worlds, together with the name lists and number formulas. Options given to a factory take the
// place of its defaults, and a `further` object sets typed fields by name or adds untyped ones.
// Since the worlds are shared, the factory tests run inside a fixture holding a `FreshProcess`; a
// count such as one dwelling in a region depends on no dwellings being left from another test. The
// name and random-number tests seed the generator themselves.
struct Factories : ::testing::Test {
    testsupport::FreshProcess fresh{7};
};

// Membership of a query (connecting it first: `has` alone reads only what it already holds).
bool holds(EntityQuery& q, const EntityPtr& e) {
    q.connect();
    return q.has(e);
}

bool onGrid(double v, double lo, double hi) {
    // Decimals are inexact in binary, so v * 100 may miss a whole number slightly: 0.07 gives
    // about 7.000000000000001, which passes, while 0.015 gives 1.5 and fails. The bounds get a
    // smaller tolerance for the same reason.
    return v >= lo - 1e-12 && v <= hi + 1e-12 && std::abs(v * 100 - std::round(v * 100)) < 1e-9;
}

TEST_F(Factories, NPCDefaultsAndWorld) {
    auto npc = createNPC({.region = "dev", .position = {1, 0, 2}});
    EXPECT_TRUE(NPCWorld().has(npc));
    EXPECT_EQ(npc->region, "dev");
    EXPECT_EQ(npc->position, (Vec3{1, 0, 2}));
    EXPECT_EQ(npc->health, (Stat{0.01, 1}));
    EXPECT_EQ(npc->satisfaction, (Stat{0.001, 1}));
    EXPECT_EQ(npc->age.strength, 0.001);
    EXPECT_GE(npc->age.current, 0.2);
    EXPECT_LT(npc->age.current, 0.3);
    for (const auto& s : npc->needs.stats) {
        EXPECT_EQ(s.strength, 0.001);
        EXPECT_TRUE(onGrid(s.current, 0.01, 0.2)) << s.current;
    }
    for (const auto& s : npc->desires.stats) {
        EXPECT_EQ(s.strength, 0.0001);
        EXPECT_TRUE(onGrid(s.current, 0.1, 0.5)) << s.current;
    }
    EXPECT_EQ(npc->skills, (Skills{0, 0}));
    EXPECT_EQ(npc->money, 0);
    // The member exists in the type, yet while it is empty `has` reports the field as absent, so a
    // query requiring `decision` passes the NPC over.
    EXPECT_FALSE(npc->decision);
    EXPECT_FALSE(npc->has("decision"));
    EXPECT_FALSE(npc->has("action"));
    const auto space = npc->name.find(' ');
    ASSERT_NE(space, std::string::npos);
    const auto first = npc->name.substr(0, space);
    // Both branches must have one type, so either name table is copied into a vector of views; the
    // const reference keeps that temporary alive.
    const auto& list = npc->male ? std::vector<std::string_view>(kMaleFirstNames.begin(), kMaleFirstNames.end())
                                 : std::vector<std::string_view>(kFemaleFirstNames.begin(), kFemaleFirstNames.end());
    EXPECT_NE(std::find(list.begin(), list.end(), first), list.end()) << npc->name;
}

TEST_F(Factories, NPCWithoutRegionHasNone) {
    auto npc = createNPC();
    EXPECT_FALSE(npc->has("region"));
    EXPECT_TRUE(npc->has("position"));
}

TEST_F(Factories, NPCFurtherFieldsReplaceGeneratedOnes) {
    Needs needs;
    // One need is set by hand; the others keep what `Needs` starts with, and the factory must not
    // draw values for them.
    needs[Needs::hunger] = {0.5, 0.9};
    auto npc = createNPC({.name = "Gaius Julius", .needs = needs, .further = {{"money", 12}, {"title", "consul"}}});
    EXPECT_EQ(npc->name, "Gaius Julius");
    EXPECT_EQ(npc->needs, needs);  // replaced whole
    EXPECT_EQ(npc->money, 12);
    EXPECT_EQ(npc->get("title"), Value("consul"));
    EXPECT_TRUE(holds(NPCWorld().with({"title"}), npc));
}

TEST_F(Factories, NPCFurtherFieldOfTheWrongFormIsLeftOutWithAMessage) {
    core::LogCapture log;
    // A string cannot be read as needs, so the field is skipped, the generated needs stay and one
    // message is logged. The capture has to exist before the call.
    auto npc = createNPC({.further = {{"needs", "plenty"}}});
    EXPECT_EQ(npc->needs[0].strength, 0.001);
    EXPECT_EQ(log.count("createNPC: ignored field 'needs'"), 1u);
}

TEST_F(Factories, DefaultsAreNotShared) {
    auto a = createNPC(), b = createNPC();
    a->position.x = 5;
    // Generated needs lie between 0.01 and 0.2, so 0.7 in b could come from nowhere but shared
    // storage.
    a->needs[0].current = 0.7;
    EXPECT_EQ(b->position.x, 0);
    EXPECT_NE(b->needs[0].current, 0.7);
    auto w1 = createWorkshop(), w2 = createWorkshop();
    w1->effects.set("hunger", -1);
    w1->occupies.current = 3;
    EXPECT_EQ(w2->effects.get("hunger"), 0.0);
    EXPECT_EQ(w2->occupies.current, 0);
}

TEST_F(Factories, ResourceDefaultsAndReplacedStocks) {
    auto r = createResource({.region = "dev", ._position = {1, 0, 0}});
    EXPECT_TRUE(holds(SiteWorld().with({"resource"}), r));
    EXPECT_FALSE(holds(SiteWorld().with({"dwelling"}), r));
    EXPECT_EQ(r->_scale, 1);
    ASSERT_EQ(r->resource.resources.size(), 4u);
    const char* names[] = {"prestige", "sesterii", "wood", "food"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r->resource.resources[i].first, names[i]);
        EXPECT_EQ(r->resource.resources[i].second, (ResourceStock{0, 100, 100, 0, 0}));
    }
    // Given stocks replace the whole default list rather than adding to it: four entries become
    // the single wood entry.
    auto onlyWood = createResource({.resource = {.resources = ResourceStocks{{"wood", {0, 50, 20, 5, 1}}}}});
    ASSERT_EQ(onlyWood->resource.resources.size(), 1u);
    EXPECT_EQ(onlyWood->resource.resources[0].first, "wood");
    EXPECT_FALSE(onlyWood->has("region"));
    // The same replacement through untyped data: `resources` is recognised and converted to
    // stocks, while the unknown `kind` is kept in `extra`.
    auto loose = createResource({.resource = {.further = {{"resources", {{"food", {{"min", 0}, {"max", 9},
        {"current", 9}, {"critical", 0}, {"priority", 2}}}}}, {"kind", "cypress"}}}});
    ASSERT_EQ(loose->resource.resources.size(), 1u);
    EXPECT_EQ(loose->resource.resources[0].second.priority, 2);
    EXPECT_EQ(loose->resource.extra.at("kind"), "cypress");
}

TEST_F(Factories, DwellingDefaultsAndMergedFields) {
    // Here the parts are merged: giving the cost leaves `health` and `occupies` at their defaults.
    auto d = createDwelling({._position = {-10, 0, -5}, ._scale = 0.75, .dwelling = {.cost = 10}});
    EXPECT_TRUE(holds(SiteWorld().with({"dwelling"}), d));
    EXPECT_EQ(d->dwelling.health, (Range{0, 1, 1}));
    EXPECT_EQ(d->dwelling.occupies, 1);
    EXPECT_EQ(d->dwelling.cost, 10);
    EXPECT_EQ(d->_scale, 0.75);
    EXPECT_FALSE(d->has("region"));
    auto e = createDwelling({.dwelling = {.further = {{"occupies", 3}, {"style", "domus"}}}});
    EXPECT_EQ(e->dwelling.occupies, 3);
    EXPECT_EQ(e->dwelling.extra.at("style"), "domus");
}

TEST_F(Factories, WorkshopDefaultsAndReplacements) {
    auto w = createWorkshop();
    // A workshop created without a region still has the field, holding an empty string, unlike the
    // other kinds, where it is absent.
    EXPECT_EQ(w->region, "");
    EXPECT_TRUE(w->has("region"));
    EXPECT_EQ(w->occupies, (Occupies{0, 10}));
    std::vector<std::string> names;
    for (const auto& [name, value] : w->effects.entries()) {
        names.push_back(name);
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"fatigue", "hunger", "thirst", "entertainment", "social", "shelter",
                                               "status"}));
    EXPECT_TRUE(holds(WorkshopWorld().with({"effects"}), w));
    auto given = createWorkshop({.region = "dev", .occupies = Occupies{2, 3}, .effects = Effects{{"wealth", -0.01}},
                                 .further = {{"label", "forum"}}});
    EXPECT_EQ(given->effects.entries().size(), 1u);
    EXPECT_EQ(given->effects.desire(Desires::wealth), -0.01);
    EXPECT_EQ(given->effects.need(Needs::hunger), std::nullopt);
    EXPECT_EQ(given->occupies, (Occupies{2, 3}));
    EXPECT_EQ(given->get("label"), Value("forum"));
}

TEST_F(Factories, TypedFieldsByName) {
    auto w = createWorkshop({.position = {8, 0, 8}});
    EXPECT_EQ(w->get("position"), Value::array({8.0, 0.0, 8.0}));
    EXPECT_TRUE(w->set("position", Value::array({1, 2, 3})));
    EXPECT_EQ(w->position, (Vec3{1, 2, 3}));
    EXPECT_FALSE(w->set("position", "north"));  // wrong form: unchanged
    EXPECT_EQ(w->position, (Vec3{1, 2, 3}));
    // Removal comes first because `addComponent` leaves a present field alone; without it the new
    // effects would be ignored.
    WorkshopWorld().removeComponent(w, "effects");
    EXPECT_FALSE(w->has("effects"));
    EXPECT_FALSE(holds(WorkshopWorld().with({"effects"}), w));
    WorkshopWorld().addComponent(w, "effects", Value{{"hunger", -0.5}});
    EXPECT_EQ(w->effects.need(Needs::hunger), -0.5);
    EXPECT_TRUE(holds(WorkshopWorld().with({"effects"}), w));
}

TEST_F(Factories, RegionOfEveryKind) {
    EXPECT_EQ(regionOf(*createNPC({.region = "dev"})), "dev");
    EXPECT_EQ(regionOf(*createNPC()), std::nullopt);
    EXPECT_EQ(regionOf(*createResource({.region = "dev2"})), "dev2");
    EXPECT_EQ(regionOf(*createDwelling()), std::nullopt);
    EXPECT_EQ(regionOf(*createWorkshop()), "");
    auto w = createWorkshop({.region = "dev"});
    w->erase("region");
    EXPECT_EQ(regionOf(*w), std::nullopt);
    Entity loose;
    loose.set("region", "close_up");
    EXPECT_EQ(regionOf(loose), "close_up");
    // A region that is not a string counts as none, whereas an empty string is returned as it
    // stands.
    loose.set("region", 3);
    EXPECT_EQ(regionOf(loose), std::nullopt);
}

TEST_F(Factories, OneQueryPerRegion) {
    auto dev = createDwelling({.region = "dev"});
    createDwelling({.region = "dev2"});
    createDwelling();
    // `regionEquals` must hand back the same test object for equal text, since queries are found
    // by test identity; otherwise each call would create another query. Of the three dwellings,
    // the one without a region fails the name check and dev2 fails the test.
    auto& q = SiteWorld().with({"dwelling", "region"}).where(regionEquals("dev"));
    EXPECT_EQ(&q, &SiteWorld().with({"dwelling", "region"}).where(regionEquals(std::string("dev"))));
    EXPECT_NE(&q, &SiteWorld().with({"dwelling", "region"}).where(regionEquals("dev2")));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q.first(), dev);
}

TEST(Names, RomanNames) {
    core::seedRandom(3);
    std::set<std::string> families;
    for (int i = 0; i < 200; ++i) {
        const auto name = randomRomanName(true, "Brutus");
        const auto first = name.substr(0, name.find(' '));
        EXPECT_EQ(name.substr(name.find(' ')), " Brutus");
        EXPECT_NE(std::find(kMaleFirstNames.begin(), kMaleFirstNames.end(), first), kMaleFirstNames.end());
        // An empty family name stands for none given, so one is drawn; more than ten different
        // ones in 200 draws show it.
        const auto drawn = randomRomanName(false, "");
        families.insert(drawn.substr(drawn.find(' ') + 1));
        EXPECT_NE(std::find(kFamilyNames.begin(), kFamilyNames.end(), randomNomen()), kFamilyNames.end());
    }
    EXPECT_GT(families.size(), 10u);
}

// Each entry is drawn with equal chance, so a name listed twice comes up twice as often, and every
// entry, the last included, comes up at all.
TEST(Names, DrawsFollowTheListsWeights) {
    core::seedRandom(5);
    constexpr int kDraws = 48000;
    std::map<std::string, int> first, family;
    for (int i = 0; i < kDraws; ++i) {
        const auto name = randomRomanName(true);
        ++first[name.substr(0, name.find(' '))];
        ++family[name.substr(name.find(' ') + 1)];
    }
    // 48000 draws over 24 entries: 2000 per entry, with a spread of about 44.
    const double single = kDraws / 24.0;
    // Listed twice means about 4000 of 48000 draws, listed once about 2000. The margin of 300 is
    // several times the spread, and the fixed seed makes the outcome repeatable.
    for (const char* twice : {"Marcus", "Lucius"}) EXPECT_NEAR(first[twice], 2 * single, 300) << twice;
    for (const char* once : {"Gaius", "Nero", "Vulso"}) EXPECT_NEAR(first[once], single, 300) << once;
    EXPECT_EQ(first.size(), 22u) << "22 distinct first names";
    // Compared before the lookups below, because `operator[]` on the map adds a missing name and
    // would raise the size.
    EXPECT_EQ(family.size(), kFamilyNames.size());
    EXPECT_GT(family["Lucius"], 0) << "the last family name is drawn too";
    EXPECT_NEAR(family["Cicero"], kDraws / 27.0, 300);
}

TEST(Formulas, TickPeriodForEverySpeed) {
    // The period is the base divided by the speed, rounded to a whole number: 1000 / 16 = 62.5
    // becomes 63 and 1000 / 32 = 31.25 becomes 31. Speeds below 1, zero included, give the full
    // 1000.
    const std::pair<double, double> table[] = {{0.25, 1000}, {0.5, 1000}, {1, 1000}, {2, 500}, {4, 250}, {8, 125},
                                               {16, 63},     {32, 31},    {64, 16},  {128, 8}, {256, 4}, {512, 2},
                                               {768, 1},     {1000, 1},   {0, 1000}};
    for (auto [speed, period] : table) EXPECT_EQ(tickPeriod(1000, speed), period) << "speed " << speed;
}

TEST(Formulas, ClampAdd) {
    EXPECT_EQ(clampAdd(0.995, 0.01), 1);
    EXPECT_EQ(clampAdd(0.004, -0.01), 0);
    EXPECT_DOUBLE_EQ(clampAdd(0.5, 0.25), 0.75);
}

TEST(Formulas, RandomFixedGivesTheGridWithBothEnds) {
    core::seedRandom(11);
    std::set<long> seen;
    for (int i = 0; i < 20000; ++i) {
        const double v = randomFixed(0.01, 0.2, 2);
        ASSERT_TRUE(onGrid(v, 0.01, 0.2)) << v;
        // Whole hundredths serve as keys, so two doubles differing in the last bit count as one
        // value. From 1 to 20 that makes 20 keys.
        seen.insert(std::lround(v * 100));
    }
    EXPECT_EQ(seen.size(), 20u);  // 0.01 ... 0.20, the top one through rounding
    EXPECT_EQ(*seen.rbegin(), 20);
}

} // namespace
} // namespace game
