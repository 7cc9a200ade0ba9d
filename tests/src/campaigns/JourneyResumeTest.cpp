// A resumed journey is the uninterrupted one: the original campaign's city runs a simulated day at
// x768 with its citizens walking in region "dev", is saved, and runs another day; the saved file is
// loaded into a fresh game (worlds, stores, loop and clock of its own, another random state), which
// runs the same day with the same ticks and frames. Both must end with the same records, field by
// field, in the same order.
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Random.hpp"
#include "src/campaigns/original/JourneyCapture.hpp"
#include "src/campaigns/original/OriginalCampaign.hpp"
#include "src/clock/GameClock.hpp"
#include "src/entities/Worlds.hpp"
#include "src/entities/npc/NPCList.hpp"
#include "src/entities/npc/Walking.hpp"
#include "src/saves/JourneyCodec.hpp"
#include "state/Stores.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>

namespace game {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kCitizens = 1024;  // the sanitizers slow every tick about tenfold
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kCitizens = 1024;
#else
constexpr int kCitizens = 8192;
#endif
#else
constexpr int kCitizens = 8192;
#endif

constexpr double kSpeed = 768;
constexpr double kDayMs = 86400.0 / kSpeed * 1000;  // 112500 ms of wall clock
constexpr double kFrameMs = 20;                      // divides the day: both runs see the same frames

// What the region view does for the NPCs of the open region each frame: walk them.
class Walker final : public NPCAppearanceBase {
public:
    Walker(std::set<Walker*>& all, std::shared_ptr<NPCEntity> npc) : all_(all), npc_(std::move(npc)) { all_.insert(this); }
    ~Walker() override { all_.erase(this); }
    void step() { walkStep(*npc_, state::stores().time->timeMultiplier); }

private:
    std::set<Walker*>& all_;
    std::shared_ptr<NPCEntity> npc_;
};

// One game: its own loop on a manual clock, the campaign's NPC list with walking appearances.
struct Game {
    core::ManualClock clock;
    core::EventLoop loop{clock};
    std::set<Walker*> walkers;
    std::unique_ptr<NPCList> npcs;

    explicit Game(double startMs) : clock(startMs) {}
    void buildList() {
        npcs = std::make_unique<NPCList>(NPCListDesc{.appearance = [this](const std::shared_ptr<NPCEntity>& n) {
            return std::unique_ptr<NPCAppearanceBase>(std::make_unique<Walker>(walkers, n));
        }});
    }
    // Every millisecond the due timers; every 20 ms a frame: the clock advances and the shown NPCs walk.
    void run(double ms) {
        const double start = clock.nowMs();
        for (double t = 1; t <= ms; ++t) {
            clock.set(start + t);
            loop.runDue();
            if (std::fmod(t, kFrameMs) == 0) {
                GameClock::update(kFrameMs / 1000 * state::stores().time->timeMultiplier);
                for (Walker* w : walkers) w->step();
            }
        }
    }
    ~Game() {
        npcs.reset();
        OriginalCampaign::clearWorlds();
    }
};

// The document of the game as it stands: every record's fields in the worlds' order, the tick
// order, the clock, the speed, the region and the random state.
Value stateOf(Game& g) { return Value::from_cbor(journeyDocument(captureJourney(g.npcs->scheduler(), std::nullopt))); }

// In the original campaign every citizen comes to a need that no workshop meets (shelter drifts up
// as fast as the only workshop lowers it) and dies about a thousand ticks in: at x768 the city is
// empty a little over a second after it starts, whatever the day. So besides the save after a day,
// a save in the middle of that second, while citizens walk, decide and die in the same ticks, where
// the order of ticks and removals shows; and the two runs are compared at points along the next day.
// At x1 a tick comes once a second: a save 700 ms into a period must tick 300 ms after the resume,
// not a whole period later.
struct SavePoint {
    const char* name;
    double speed;
    double afterMs;
    std::vector<double> checkpoints;  // ms after the save
};
class JourneyResume : public ::testing::TestWithParam<SavePoint> {};

TEST_P(JourneyResume, TheResumedCityGoesOnExactlyAsTheUninterruptedOne) {
    const std::vector<double>& checkpoints = GetParam().checkpoints;
    state::resetStores();
    OriginalCampaign::clearWorlds();
    core::seedRandom(27);
    state::stores().settings.setDebugUnits(kCitizens);
    state::stores().time.setTimeMultiplier(GetParam().speed);
    state::stores().region.setRegionId("dev");

    std::string saved;
    Value atSave;
    std::vector<Value> uninterrupted;
    {
        Game a(1000);
        OriginalCampaign::seed();
        a.buildList();
        a.run(GetParam().afterMs);
        const JourneyData snapshot = captureJourney(a.npcs->scheduler(), std::nullopt);
        saved = encodeJourney(snapshot);
        atSave = Value::from_cbor(journeyDocument(snapshot));
        double ran = 0;
        for (double at : checkpoints) {
            a.run(at - ran);
            ran = at;
            uninterrupted.push_back(stateOf(a));
        }
    }

    // A fresh game: other stores, another random state, a loop whose clock starts elsewhere.
    state::resetStores();
    core::seedRandom(999);
    std::vector<Value> resumed;
    {
        Game b(5'000'000);
        auto decoded = decodeJourney(saved);
        ASSERT_TRUE(decoded.journey) << decoded.error;
        restoreJourney(*decoded.journey);
        EXPECT_EQ(state::stores().time->timeMultiplier, GetParam().speed);
        EXPECT_EQ(state::stores().region->regionId, "dev");
        b.buildList();
        restoreTickOrder(b.npcs->scheduler(), *decoded.journey);
        double ran = 0;
        for (double at : checkpoints) {
            b.run(at - ran);
            ran = at;
            resumed.push_back(stateOf(b));
        }
    }

    std::size_t alive = atSave["citizens"].size(), deciding = 0;
    for (const auto& c : atSave["citizens"]) deciding += c.contains("decision");
    std::cout << GetParam().name << ": " << kCitizens << " citizens at start, " << alive << " at the save ("
              << deciding << " deciding), then";
    for (const auto& v : uninterrupted) std::cout << " " << v["citizens"].size();
    std::cout << "\n";
    ASSERT_NE(uninterrupted.back(), atSave) << "the day after the save changed nothing";

    for (std::size_t k = 0; k < checkpoints.size(); ++k) {
        SCOPED_TRACE("checkpoint " + std::to_string(checkpoints[k]) + " ms after the save");
        const Value& u = uninterrupted[k];
        const Value& r = resumed[k];
        // Field by field, record by record, so that a difference says where it is.
        ASSERT_EQ(r["citizens"].size(), u["citizens"].size());
        for (std::size_t i = 0; i < u["citizens"].size(); ++i)
            for (const auto& [name, v] : u["citizens"][i].items())
                ASSERT_EQ(r["citizens"][i][name], v) << "citizen " << i << " field " << name;
        // Then everything else: the clock, the speed, the region, the random state, the sites,
        // the workshops, the tick order and its phase.
        EXPECT_EQ(r.size(), u.size());
        for (const auto& [part, v] : u.items()) {
            if (part != "citizens") {
                EXPECT_EQ(r[part], v) << part;
            }
        }
    }
    state::resetStores();
}

INSTANTIATE_TEST_SUITE_P(SavePoints, JourneyResume,
                         ::testing::Values(SavePoint{"AfterADay", kSpeed, kDayMs, {60, 120, 250, kDayMs}},
                                           SavePoint{"WhileTheCitizensDie", kSpeed, 950, {60, 120, 250, kDayMs}},
                                           SavePoint{"PartWayThroughATickAtX1", 1, 5700, {299, 300, 1300, 5000}}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace game
