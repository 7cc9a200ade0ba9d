#include "src/entities/npc/Tickers.hpp"

#include "src/entities/Formulas.hpp"
#include "src/entities/Worlds.hpp"
#include "src/entities/npc/Decisions.hpp"

namespace game {
namespace {

// One drift step of a stat set: the action's strengths for the names it lists (in its order),
// the stats' own strengths for the others; then one step off `wellbeing` per stat at the top.
template <class Set>
void drift(Set& set, Stat& wellbeing, const std::optional<Action>& action) {
    unsigned ruled = 0;  // stats the action names
    if (action) {
        for (const auto& e : action->effects) {
            if (auto i = Set::indexOf(e.name)) {
                ruled |= 1u << *i;
                set[*i].current = clampAdd(set[*i].current, e.strength);
            }
        }
    }
    for (std::size_t i = 0; i < 4; ++i)
        if (!(ruled & (1u << i))) set[i].current = clampAdd(set[i].current, set[i].strength);
    for (std::size_t i = 0; i < 4; ++i)
        if (set[i].current >= 1) wellbeing.current = clampAdd(wellbeing.current, -wellbeing.strength);
}

} // namespace

void NeedsTicker::tick() {
    auto& npc = *entity_;
    drift(npc.needs, npc.health, npc.action);
    if (npc.health.current <= 0) NPCWorld().remove(entity_);
}

void DesiresTicker::tick() {
    auto& npc = *entity_;
    drift(npc.desires, npc.satisfaction, npc.action);
}

void DecisionTicker::tick() {
    auto& npc = *entity_;
    if (npc.decision) {
        applyTargetEffects(npc, *npc.decision);
        if (!isDecisionValid(npc, *npc.decision)) npc.decision = decide(entity_);
    } else {
        npc.decision = decide(entity_);
    }
}

} // namespace game
