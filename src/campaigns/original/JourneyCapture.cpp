/*
 * Copies the running game into a JourneyData and puts such data back into the worlds, the clock
 * and the stores. The capture clones records and replaces links between live objects with indices
 * into its own lists, so the snapshot can be read without touching live entities. Restoring turns
 * indices back into pointers and adds the journey's own records to the worlds, without cloning.
 * restoreTickOrder recognises NPCs by those same addresses, so it needs the same journey, after
 * restoreJourney and once their tickers are scheduled.
 */
#include "src/campaigns/original/JourneyCapture.hpp"

#include "engine/core/Random.hpp"
#include "src/clock/GameClock.hpp"
#include "src/entities/Worlds.hpp"
#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <unordered_map>

namespace game {

JourneyData captureJourney(const TickScheduler& scheduler, const std::optional<JourneyCamera>& camera) {
    JourneyData j;
    j.clock = {GameClock::time(), GameClock::hoursInDay(), GameClock::minutesInHour(), GameClock::secondsInMinute(),
               GameClock::timeMultiplier()};
    // The store's multiplier is kept apart from the clock's own, and restoring writes each back to
    // its own place.
    j.speed = state::stores().time->timeMultiplier;
    j.regionId = state::stores().region->regionId;
    j.camera = camera;
    j.randomState = core::randomState();

    // Maps each live workshop to its clone's position in j.workshops; the index is taken before
    // the push, so the first gets 0.
    std::unordered_map<const Entity*, int> workshopIndex;
    for (const auto& w : WorkshopWorld().entities()) {
        auto ws = entityAs<WorkshopEntity>(w);
        if (!ws) continue;
        workshopIndex.emplace(ws.get(), static_cast<int>(j.workshops.size()));
        j.workshops.push_back(std::static_pointer_cast<WorkshopEntity>(ws->clone()));
    }
    // Only resources and dwellings are kept; other kinds in this world are left out of the
    // journey.
    for (const auto& s : SiteWorld().entities())
        if (entityAs<ResourceEntity>(s) || entityAs<DwellingEntity>(s)) j.sites.push_back(s->clone());

    const auto& npcs = NPCWorld().entities();
    // Record to index, sorted for lookup: one allocation, where a hash map would make one per citizen.
    std::vector<std::pair<const void*, std::size_t>> npcIndex;
    npcIndex.reserve(npcs.size());
    j.npcs.reserve(npcs.size());
    j.decisionTargets.reserve(npcs.size());
    for (const auto& e : npcs) {
        auto live = entityAs<NPCEntity>(e);
        if (!live) continue;
        npcIndex.emplace_back(live.get(), j.npcs.size());
        auto copy = std::static_pointer_cast<NPCEntity>(live->clone());
        // Stays -1 when there is no decision or its workshop was not captured.
        int target = -1;
        if (copy->decision) {
            auto it = workshopIndex.find(copy->decision->target.get());
            target = it == workshopIndex.end() ? -1 : it->second;
            // The live workshop stays with the game thread; the copy names it by index.
            copy->decision->target = nullptr;
            if (target < 0) copy->decision.reset();  // a target outside WorkshopWorld: nothing to resume toward
        }
        // Pushed for every captured NPC, even as -1, so that decisionTargets[i] always belongs to
        // npcs[i].
        j.decisionTargets.push_back(target);
        j.npcs.push_back(std::move(copy));
    }
    std::sort(npcIndex.begin(), npcIndex.end());
    // Each NPC ticks needs, desires, decision in a row: its first ticker gives its place.
    std::vector<bool> placed(j.npcs.size(), false);
    j.tickOrder.reserve(j.npcs.size());
    for (const Ticker* t : scheduler.runOrder()) {
        const void* subject = t->subject();
        // Index 0 is the smallest possible second value, so the search lands on the subject's own
        // pair whatever its index: (p, 0) finds (p, 3). Tickers whose subject is no captured NPC
        // fail the address comparison and are skipped.
        auto it = std::lower_bound(npcIndex.begin(), npcIndex.end(), std::make_pair(subject, std::size_t{0}));
        if (it == npcIndex.end() || it->first != subject || placed[it->second]) continue;
        placed[it->second] = true;
        j.tickOrder.push_back(it->second);
    }
    j.tickPhaseMs = scheduler.phaseMs();
    // Records without running tickers (none in play) go last, in the worlds' order.
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (!placed[i]) j.tickOrder.push_back(i);
    return j;
}

void restoreJourney(JourneyData& j) {
    // Applies extra named fields to a record before it joins its world. These lists may be shorter
    // than the record lists, and a fresh capture leaves them empty, hence the bounds checks below.
    auto further = [](Entity& e, const Fields& fields) {
        for (const auto& [name, v] : fields) e.set(name, v);
    };
    for (std::size_t i = 0; i < j.workshops.size(); ++i) {
        if (i < j.workshopFurther.size()) further(*j.workshops[i], j.workshopFurther[i]);
        WorkshopWorld().add(j.workshops[i]);
    }
    for (std::size_t i = 0; i < j.sites.size(); ++i) {
        if (i < j.siteFurther.size()) further(*j.sites[i], j.siteFurther[i]);
        SiteWorld().add(j.sites[i]);
    }
    for (std::size_t i = 0; i < j.npcs.size(); ++i) {
        auto& npc = *j.npcs[i];
        if (i < j.npcFurther.size()) further(npc, j.npcFurther[i]);
        // A snapshot names its decisions' targets by index (a decoded journey has them already).
        if (npc.decision && !npc.decision->target) {
            // A missing, negative or too large index drops the decision, so no NPC enters the
            // world with a decision that lacks a target.
            const int t = i < j.decisionTargets.size() ? j.decisionTargets[i] : -1;
            if (t >= 0 && std::size_t(t) < j.workshops.size()) npc.decision->target = j.workshops[std::size_t(t)];
            else npc.decision.reset();
        }
        NPCWorld().add(j.npcs[i]);
    }
    GameClock::configurate(j.clock.time, j.clock.hoursInDay, j.clock.minutesInHour, j.clock.secondsInMinute,
                           j.clock.timeMultiplier);
    state::stores().time.setTimeMultiplier(j.speed);
    state::stores().region.setRegionId(j.regionId);
    // An empty state leaves the generator as it is, without a warning.
    if (!j.randomState.empty() && !core::setRandomState(j.randomState))
        spdlog::warn("The saved journey's random state was not taken; draws go on from the current one");
}

void restoreTickOrder(TickScheduler& scheduler, const JourneyData& j) {
    std::unordered_map<const void*, std::size_t> rank;
    // Inverts the order into a rank per NPC: tickOrder {2, 0, 1} gives npcs[2] rank 0, npcs[0]
    // rank 1 and npcs[1] rank 2.
    for (std::size_t r = 0; r < j.tickOrder.size(); ++r) rank.emplace(j.npcs[j.tickOrder[r]].get(), r);
    scheduler.reorder(
        [&rank](const Ticker& t) {
            // Subjects outside the journey share a rank past the last one: with three ranked NPCs,
            // they get 3.
            auto it = rank.find(t.subject());
            return it == rank.end() ? rank.size() : it->second;
        },
        j.tickPhaseMs);
}

} // namespace game
