#pragma once
// The three per-NPC tickers. Each ticks once per tickPeriod(1000, timeMultiplier) through the
// TickScheduler; an NPC starts them in the order needs, desires, decision, so within one period
// they run in that order.
#include "src/entities/npc/NPCEntity.hpp"
#include "src/entities/npc/TickScheduler.hpp"

#include <memory>

namespace game {

// The part of an NPC record a tick reads: from `position` to `action`.
inline std::pair<const void*, std::size_t> hotSpan(const NPCEntity& npc) {
    const auto* begin = reinterpret_cast<const char*>(&npc.position);
    const auto* end = reinterpret_cast<const char*>(&npc.action + 1);
    return {begin, static_cast<std::size_t>(end - begin)};
}

// Needs rise by their strength (or by the NPC's action, for the needs it names); each need at
// the top costs a step of health; an NPC whose health runs out leaves NPCWorld.
class NeedsTicker final : public Ticker {
public:
    explicit NeedsTicker(std::shared_ptr<NPCEntity> entity) : entity_(std::move(entity)) { setHotData(hotSpan(*entity_)); }
    void tick() override;
    const void* subject() const override { return entity_.get(); }

private:
    std::shared_ptr<NPCEntity> entity_;
};

// Desires rise the same way and cost satisfaction at the top; this removes nobody.
class DesiresTicker final : public Ticker {
public:
    explicit DesiresTicker(std::shared_ptr<NPCEntity> entity) : entity_(std::move(entity)) { setHotData(hotSpan(*entity_)); }
    void tick() override;
    const void* subject() const override { return entity_.get(); }

private:
    std::shared_ptr<NPCEntity> entity_;
};

// Applies the target's effects and keeps, replaces or drops the decision.
class DecisionTicker final : public Ticker {
public:
    explicit DecisionTicker(std::shared_ptr<NPCEntity> entity) : entity_(std::move(entity)) { setHotData(hotSpan(*entity_)); }
    void tick() override;
    const void* subject() const override { return entity_.get(); }

private:
    std::shared_ptr<NPCEntity> entity_;
};

} // namespace game
