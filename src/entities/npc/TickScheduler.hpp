#pragma once
// Drives the NPC tickers. Each ticker behaves as if it owned a repeating wall-clock timer with
// the period tickPeriod(1000, timeMultiplier): started when the ticker is, restarted (new phase)
// whenever the store's timeMultiplier changes, absent at speed 0, stopped when the ticker goes.
//
// Thousands of NPCs with three tickers each at up to 1000 ticks a second cannot each own a loop
// timer, so tickers with the same period started in the same turn of the loop share one timer,
// which calls them in the order they started. That is the order their own timers would fire in
// (equal due times fire in scheduling order), so each NPC still ticks needs, desires, decision,
// and every ticker's first tick comes one period after its start. A group's timer starts at its
// last joiner's start, so within a turn no ticker fires early.
//
// The scheduler watches timeMultiplier once (rather than once per ticker) and restarts every
// running ticker in start order.
#include "engine/core/EventLoop.hpp"
#include "engine/core/Lifetime.hpp"
#include "engine/core/Signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace game {

class TickScheduler;

class Ticker {
public:
    Ticker() = default;
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;
    virtual ~Ticker();

    // Starts ticking at the current game speed, now and after every speed change.
    void start(TickScheduler& scheduler);
    void stop();
    bool running() const { return group_ != nullptr; }
    // Called once per period.
    virtual void tick() = 0;
    // What the ticker ticks for (an NPC record), so that a saved game can note and restore the
    // order in which tickers run; null when it ticks for nothing in particular.
    virtual const void* subject() const { return nullptr; }

protected:
    // The bytes tick() reads, fetched ahead while the tickers before it run.
    void setHotData(std::pair<const void*, std::size_t> span) {
        hot_ = static_cast<const char*>(span.first);
        hotBytes_ = static_cast<std::uint32_t>(span.second);
    }

private:
    friend class TickScheduler;
    // Packed so that a ticker with its record pointer fills one cache line.
    TickScheduler* scheduler_ = nullptr;
    struct Group* group_ = nullptr;
    const char* hot_ = nullptr;
    std::uint32_t order_ = 0;  // slot in the scheduler's start order
    std::uint32_t slot_ = 0;   // slot in the group
    std::uint32_t hotBytes_ = 0;
};

class TickScheduler {
public:
    // `baseMs`: the period at speed 1.
    explicit TickScheduler(core::EventLoop& loop = core::EventLoop::current(), double baseMs = 1000);
    ~TickScheduler();
    TickScheduler(const TickScheduler&) = delete;
    TickScheduler& operator=(const TickScheduler&) = delete;

    // The period now in force (0: stopped at speed 0).
    double periodMs() const { return periodMs_; }
    std::size_t tickerCount() const { return liveTickers_; }
    std::size_t groupCount() const;

    // The running tickers in start order: the order they run in within a period while they share
    // one timer (as they do after any change of speed, and from a campaign's start).
    std::vector<const Ticker*> runOrder() const;
    // Milliseconds since the last tick of the first running group (0 without one).
    double phaseMs() const;
    // Puts the running tickers in the order of `rank` (lower first; equal ranks keep their
    // current order) in one timer whose next tick comes `phaseMs` into its period, as a resumed
    // game needs: its records were listed in another order than they tick in, and were saved
    // part-way through a period.
    void reorder(const std::function<std::size_t(const Ticker&)>& rank, double phaseMs = 0);

private:
    friend class Ticker;
    void add(Ticker& t);
    void remove(Ticker& t);
    void join(Ticker& t);
    void leave(Ticker& t);
    void restartAll();
    void fire(Group& g);
    void dropEmptyGroups();

    core::EventLoop& loop_;
    double baseMs_;
    double periodMs_ = 0;
    std::vector<Ticker*> order_;  // every started ticker, in start order (null: stopped)
    std::size_t liveTickers_ = 0;
    std::vector<std::unique_ptr<Group>> groups_;
    Group* open_ = nullptr;  // the group that tickers started in this turn join
    core::Lifetime lifetime_;  // posted group closings check it
    core::Connection speedWatch_;
};

} // namespace game
