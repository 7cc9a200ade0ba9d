#include "src/entities/npc/Decisions.hpp"

#include "src/entities/Formulas.hpp"
#include "src/entities/Worlds.hpp"

#include <array>

namespace game {
namespace {

template <class Set>
std::size_t topOf(const Set& set) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < 4; ++i)
        if (set[i].current > set[best].current) best = i;
    return best;
}

// Indices sorted by `current`, highest first, equal values in record order (a stable insertion
// sort: four items, no allocation).
template <class Set>
std::array<std::size_t, 4> byCurrent(const Set& set) {
    std::array<std::size_t, 4> order{0, 1, 2, 3};
    for (std::size_t i = 1; i < 4; ++i) {
        const std::size_t x = order[i];
        std::size_t j = i;
        for (; j > 0 && set[order[j - 1]].current < set[x].current; --j) order[j] = order[j - 1];
        order[j] = x;
    }
    return order;
}

// findTarget by slot, without naming: slot 0-3 a need, 4-7 a desire.
std::shared_ptr<WorkshopEntity> findTargetFor(bool isNeed, std::size_t index) {
    const auto& workshops = WorkshopWorld().entities();
    const WorkshopEntity* best = nullptr;
    double bestValue = 0;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < workshops.size(); ++i) {
        const auto* w = entityAs<WorkshopEntity>(workshops[i].get());
        // A workshop whose `effects` were deleted holds none, so it never qualifies.
        if (!w || !(w->occupies.current < w->occupies.max)) continue;
        const auto effect = isNeed ? w->effects.need(index) : w->effects.desire(index);
        if (!effect || !(*effect < 0)) continue;
        if (!best || *effect < bestValue) {
            best = w;
            bestValue = *effect;
            bestIndex = i;
        }
    }
    return best ? std::static_pointer_cast<WorkshopEntity>(workshops[bestIndex]) : nullptr;
}

template <class Set>
void applyEffect(Set& set, std::size_t i, double effect) {
    set[i].current = clampAdd(set[i].current, effect);
}

} // namespace

std::size_t topNeed(const NPCEntity& npc) { return topOf(npc.needs); }
std::size_t topDesire(const NPCEntity& npc) { return topOf(npc.desires); }

std::shared_ptr<WorkshopEntity> findTarget(std::string_view objective) {
    if (auto i = Needs::indexOf(objective)) return findTargetFor(true, *i);
    if (auto i = Desires::indexOf(objective)) return findTargetFor(false, *i);
    // Any other name: a workshop may still list it, but no NPC could aim for it.
    const auto& workshops = WorkshopWorld().entities();
    std::shared_ptr<WorkshopEntity> best;
    double bestValue = 0;
    for (const auto& e : workshops) {
        auto w = entityAs<WorkshopEntity>(e);
        if (!w || !(w->occupies.current < w->occupies.max)) continue;
        const auto effect = w->effects.get(objective);
        if (!effect || !(*effect < 0)) continue;
        if (!best || *effect < bestValue) {
            best = w;
            bestValue = *effect;
        }
    }
    return best;
}

std::optional<Decision> chooseDecision(const NPCEntity& npc, double threshold) {
    for (std::size_t i : byCurrent(npc.needs)) {
        if (!(npc.needs[i].current >= threshold)) continue;
        if (auto target = findTargetFor(true, i))
            return Decision{Needs::names()[i], true, std::move(target), threshold, i};
    }
    const double desireThreshold = threshold * 0.75;
    for (std::size_t i : byCurrent(npc.desires)) {
        if (npc.decision && !(npc.desires[i].current >= desireThreshold)) continue;
        if (auto target = findTargetFor(false, i))
            return Decision{Desires::names()[i], false, std::move(target), desireThreshold, i};
    }
    return std::nullopt;
}

void applyTargetEffects(NPCEntity& npc, const Decision& decision) {
    const auto* target = decision.target.get();
    if (!target) return;
    const double dx = npc.position.x - target->position.x;
    const double dy = npc.position.y - target->position.y;
    const double dz = npc.position.z - target->position.z;
    // Squared distances compare like distances, without the square root on every tick.
    if (!(dx * dx + dy * dy + dz * dz < kArrivalDistance * kArrivalDistance)) return;
    // Each name appears once in a record, so visiting the eight need and desire slots gives the
    // same result as visiting the record in order; other names are ignored.
    for (std::size_t i = 0; i < 4; ++i) {
        if (auto effect = target->effects.need(i)) applyEffect(npc.needs, i, *effect);
        if (auto effect = target->effects.desire(i)) applyEffect(npc.desires, i, *effect);
    }
}

bool isDecisionValid(const NPCEntity& npc, const Decision& d) {
    const std::size_t n = d.index;
    if (d.isNeed) {
        if (npc.needs[n].current <= 0) return false;
        return topNeed(npc) == n || npc.needs[n].current < d.threshold;
    }
    if (npc.desires[n].current <= 0) return false;
    if (npc.needs[topNeed(npc)].current >= d.threshold) return false;
    return topDesire(npc) == n || npc.desires[n].current < d.threshold;
}

std::optional<Decision> decide(const std::shared_ptr<NPCEntity>& npc) {
    if (npc->satisfaction.current <= 0) {
        NPCWorld().remove(npc);
        return std::nullopt;
    }
    return chooseDecision(*npc, kNeedThreshold);
}

} // namespace game
