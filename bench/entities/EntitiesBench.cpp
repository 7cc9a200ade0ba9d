// World operations at 100,000 records with connected queries, and the NPC simulation at the top
// game speed with the original campaign's workshops.
#include "src/entities/Factories.hpp"
#include "src/entities/Worlds.hpp"
#include "src/entities/npc/NPCList.hpp"
#include "src/entities/npc/Walking.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Random.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace game {
namespace {

constexpr int kRecords = 100'000;

std::vector<EntityPtr> makeRecords() {
    std::vector<EntityPtr> out;
    out.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto e = std::make_shared<Entity>();
        e->set("region", i % 2 ? "dev" : "dev2");
        if (i % 3 == 0) e->set("resource", true);
        if (i % 5 == 0) e->set("dwelling", true);
        out.push_back(std::move(e));
    }
    return out;
}

// Four queries of the kinds the lists use: by marker, by region test, and an exclusion.
void connectQueries(EntityWorld& w, const EntityTestRef& inDev) {
    w.with({"resource"}).connect();
    w.with({"dwelling"}).connect();
    w.with({"region", "resource"}).where(inDev).connect();
    w.with({"region"}).without({"dwelling"}).connect();
}

EntityTestRef devTest() {
    return makeTest([](const Entity& e) { return e.get("region") == Value("dev"); });
}

void BM_WorldAdd(benchmark::State& state) {
    const auto records = makeRecords();
    const auto inDev = devTest();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<EntityWorld>();
        connectQueries(*w, inDev);
        state.ResumeTiming();
        for (const auto& r : records) w->add(r);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WorldAdd)->Unit(benchmark::kMillisecond);

void BM_WorldRemove(benchmark::State& state) {
    const auto records = makeRecords();
    const auto inDev = devTest();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<EntityWorld>();
        connectQueries(*w, inDev);
        for (const auto& r : records) w->add(r);
        state.ResumeTiming();
        for (const auto& r : records) w->remove(r);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WorldRemove)->Unit(benchmark::kMillisecond);

void BM_WorldReindex(benchmark::State& state) {
    const auto records = makeRecords();
    const auto inDev = devTest();
    EntityWorld w;
    connectQueries(w, inDev);
    for (const auto& r : records) w.add(r);
    bool flip = false;
    for (auto _ : state) {
        // Every record changes region, so the test query's verdicts flip each round.
        flip = !flip;
        for (const auto& r : records) {
            r->set("region", flip ? "dev2" : "dev");
            w.reindex(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WorldReindex)->Unit(benchmark::kMillisecond);

// The original campaign's workshops.
void createCampaignWorkshops() {
    createWorkshop({.region = "dev", .position = {8, 0, 8}, .effects = Effects{{"fatigue", 0.001}, {"hunger", -0.01},
        {"thirst", -0.01}, {"entertainment", -0.001}, {"social", -0.001}, {"shelter", -0.001}, {"status", -0.001}}});
    createWorkshop({.region = "dev", .position = {-8, 0, -10},
                    .effects = Effects{{"fatigue", -0.01}, {"hunger", 0.001}, {"thirst", 0.001}}});
    createWorkshop({.region = "dev", .position = {-12, 0, 10}, .effects = Effects{{"wealth", -0.01},
        {"fatigue", 0.001}, {"hunger", 0.001}, {"thirst", 0.001}, {"entertainment", 0.001}, {"social", -0.001}}});
}

// One simulated second at speed 768 (1 ms periods) for state.range(0) NPCs of the campaign, from
// their creation; the loop turns every millisecond. CPU time per iteration is the cost of one
// simulated second: under 500 ms keeps real time on half a core. This first second is the busiest
// one: at this speed the needs reach the top within it and nearly every NPC (none of which walk
// here) has left NPCWorld by its end, so later seconds cost almost nothing.
void BM_SimulationSecond(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    core::ManualClock clock;
    core::EventLoop loop(clock);
    state::resetStores();
    state::stores().time.setTimeMultiplier(768);
    core::seedRandom(1);
    std::int64_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NPCWorld().clear();
        WorkshopWorld().clear();
        createCampaignWorkshops();
        for (int i = 0; i < count; ++i) {
            const double x = std::floor(core::random() * 16) - 8, z = std::floor(core::random() * 16) - 8;
            createNPC({.region = "dev", .position = {x, 0, z}});
        }
        auto list = std::make_unique<NPCList>();
        loop.runDue();
        state.ResumeTiming();
        for (int ms = 0; ms < 1000; ++ms) {
            clock.advance(1);
            loop.runDue();
        }
        state.PauseTiming();
        removed += count - static_cast<std::int64_t>(NPCWorld().entities().size());
        list.reset();
        state.ResumeTiming();
    }
    NPCWorld().clear();
    WorkshopWorld().clear();
    state.counters["npc_ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * count * 3000,
                                                           benchmark::Counter::kIsRate);
    state.counters["removed_per_second"] = static_cast<double>(removed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimulationSecond)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same population on the real clock, walking at 60 frames a second: the loop sleeps until its
// next timer is due, as the host does, for one wall-clock second per iteration. CPU time over real time is the share of one core
// the simulation takes; `ticks_done` should stay 1000 per second (the loop keeps up).
void BM_SimulationRealTime(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    core::SteadyClock clock;
    core::EventLoop loop(clock);
    state::resetStores();
    state::stores().time.setTimeMultiplier(768);
    core::seedRandom(3);
    std::int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NPCWorld().clear();
        WorkshopWorld().clear();
        createCampaignWorkshops();
        std::shared_ptr<NPCEntity> probe;
        for (int i = 0; i < count; ++i) {
            const double x = std::floor(core::random() * 16) - 8, z = std::floor(core::random() * 16) - 8;
            probe = createNPC({.region = "dev", .position = {x, 0, z}, .further = {}});
        }
        // One NPC that never tires counts the ticks.
        probe->needs = Needs{};
        probe->desires = Desires{};
        probe->satisfaction = {0, 1};
        probe->health = {0, 1};
        probe->age = {0, 0};
        probe->needs[0] = {1e-6, 0};
        auto list = std::make_unique<NPCList>();
        loop.runDue();
        state.ResumeTiming();
        const double start = clock.nowMs();
        // The region is open: every NPC walks once per displayed frame, as its appearance does.
        auto frames = loop.setInterval(1000.0 / 60, [] {
            for (const auto& e : NPCWorld().entities())
                if (auto npc = entityAs<NPCEntity>(e)) walkStep(*npc, 768);
        });
        while (clock.nowMs() - start < 1000) {
            const auto wait = loop.msUntilNextDue().value_or(1);
            if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(wait * 1000)));
            loop.runDue();
        }
        state.PauseTiming();
        ticks += std::lround(probe->needs[0].current / 1e-6);
        list.reset();
        state.ResumeTiming();
    }
    NPCWorld().clear();
    WorkshopWorld().clear();
    state.counters["ticks_done"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimulationRealTime)->Arg(8192)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()
    ->Iterations(3);

// The walking of every NPC in one displayed frame (done by the appearances of the open region).
void BM_WalkFrame(benchmark::State& state) {
    std::vector<std::shared_ptr<NPCEntity>> npcs;
    auto target = std::make_shared<WorkshopEntity>();
    target->position = {8, 0, 8};
    for (int i = 0; i < 8192; ++i) {
        auto n = std::make_shared<NPCEntity>();
        n->position = {double(i % 16) - 8, 0, double(i / 16 % 16) - 8};
        n->decision = makeDecision("hunger", true, target, 0.75);
        npcs.push_back(n);
    }
    for (auto _ : state)
        for (auto& n : npcs) benchmark::DoNotOptimize(walkStep(*n, 768));
}
BENCHMARK(BM_WalkFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace game

BENCHMARK_MAIN();
