#include "src/entities/npc/TickScheduler.hpp"

#include "src/entities/Formulas.hpp"
#include "state/Stores.hpp"

#include <algorithm>
#include <cmath>

namespace game {

struct Group {
    double periodMs = 0;
    double startMs = 0;
    core::Timer timer;
    std::vector<Ticker*> members;  // in start order; null: left
    std::size_t live = 0;
    bool walking = false;
};

Ticker::~Ticker() { stop(); }

void Ticker::start(TickScheduler& scheduler) {
    stop();
    scheduler_ = &scheduler;
    scheduler.add(*this);
}

void Ticker::stop() {
    if (auto* s = std::exchange(scheduler_, nullptr)) s->remove(*this);
}

TickScheduler::TickScheduler(core::EventLoop& loop, double baseMs) : loop_(loop), baseMs_(baseMs) {
    auto& time = state::stores().time;
    const double speed = time->timeMultiplier;
    periodMs_ = speed == 0 ? 0 : tickPeriod(baseMs_, speed);
    speedWatch_ = state::watch({&time}, [&time] { return time->timeMultiplier; }, [this] { restartAll(); });
}

TickScheduler::~TickScheduler() {
    lifetime_.end();
    for (auto* t : order_) {
        if (!t) continue;
        t->scheduler_ = nullptr;
        t->group_ = nullptr;
    }
}

std::size_t TickScheduler::groupCount() const { return groups_.size(); }

std::vector<const Ticker*> TickScheduler::runOrder() const {
    std::vector<const Ticker*> out;
    out.reserve(liveTickers_);
    for (const Ticker* t : order_)
        if (t && t->group_) out.push_back(t);
    return out;
}

double TickScheduler::phaseMs() const {
    for (const auto& g : groups_)
        if (g->live > 0 && g->periodMs > 0) return std::fmod(loop_.nowMs() - g->startMs, g->periodMs);
    return 0;
}

void TickScheduler::reorder(const std::function<std::size_t(const Ticker&)>& rank, double phase) {
    std::vector<Ticker*> live;
    live.reserve(liveTickers_);
    for (Ticker* t : order_)
        if (t) live.push_back(t);
    std::vector<std::pair<std::size_t, Ticker*>> keyed;
    keyed.reserve(live.size());
    for (Ticker* t : live) keyed.emplace_back(rank(*t), t);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    order_.clear();
    for (auto& [r, t] : keyed) {
        t->order_ = static_cast<std::uint32_t>(order_.size());
        order_.push_back(t);
    }
    restartAll();
    if (phase > 0 && phase < periodMs_ && open_) {
        // The first tick comes when the rest of the saved period has passed, then every period.
        Group* raw = open_;
        raw->startMs = loop_.nowMs() - phase;
        raw->timer = loop_.setTimeout(periodMs_ - phase, [this, raw] {
            raw->timer = loop_.setInterval(raw->periodMs, [this, raw] { fire(*raw); });
            fire(*raw);
        });
    }
}

void TickScheduler::add(Ticker& t) {
    t.order_ = static_cast<std::uint32_t>(order_.size());
    order_.push_back(&t);
    ++liveTickers_;
    join(t);
}

void TickScheduler::remove(Ticker& t) {
    leave(t);
    order_[t.order_] = nullptr;
    --liveTickers_;
    // Keep the start order compact once most of it is holes.
    if (order_.size() > 64 && liveTickers_ * 2 < order_.size()) {
        std::size_t w = 0;
        for (auto* x : order_) {
            if (!x) continue;
            x->order_ = static_cast<std::uint32_t>(w);
            order_[w++] = x;
        }
        order_.resize(w);
    }
}

void TickScheduler::join(Ticker& t) {
    if (periodMs_ <= 0) return;  // speed 0: no timer
    const double now = loop_.nowMs();
    if (!open_ || open_->periodMs != periodMs_) {
        auto& g = groups_.emplace_back(std::make_unique<Group>());
        g->periodMs = periodMs_;
        g->startMs = now;
        Group* raw = g.get();
        g->timer = loop_.setInterval(periodMs_, [this, raw] { fire(*raw); });
        open_ = raw;
        // The group takes joiners until the loop's next turn.
        loop_.post([this, alive = lifetime_.watch(), raw] {
            if (alive.alive() && open_ == raw) open_ = nullptr;
        });
    } else if (now > open_->startMs) {
        // Later in the same turn: the shared timer starts from the latest start, so nobody's first
        // tick comes early.
        open_->startMs = now;
        Group* raw = open_;
        open_->timer = loop_.setInterval(periodMs_, [this, raw] { fire(*raw); });
    }
    t.group_ = open_;
    t.slot_ = static_cast<std::uint32_t>(open_->members.size());
    open_->members.push_back(&t);
    ++open_->live;
}

void TickScheduler::leave(Ticker& t) {
    Group* g = std::exchange(t.group_, nullptr);
    if (!g) return;
    g->members[t.slot_] = nullptr;
    if (--g->live == 0) {
        g->timer.cancel();
        if (open_ == g) open_ = nullptr;
        if (!g->walking) dropEmptyGroups();
    }
}

void TickScheduler::dropEmptyGroups() {
    std::erase_if(groups_, [](const std::unique_ptr<Group>& g) { return g->live == 0 && !g->walking; });
}

void TickScheduler::restartAll() {
    const double speed = state::stores().time->timeMultiplier;
    periodMs_ = speed == 0 ? 0 : tickPeriod(baseMs_, speed);
    open_ = nullptr;  // a restart is a new phase, even at an unchanged period
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Ticker* t = order_[i];
        if (!t) continue;
        leave(*t);
        join(*t);
    }
}

void TickScheduler::fire(Group& g) {
    if (open_ == &g) open_ = nullptr;
    g.walking = true;
    const std::size_t n = g.members.size();
    std::size_t w = 0;
    // The tickers' records lie scattered on the heap; fetching a few members ahead hides most of
    // the memory latency of a walk over thousands of them.
    // Each NPC's three tickers share one record, so its lines are fetched once, for the first.
    constexpr std::size_t kAhead = 9, kTickerAhead = 18;
    const char* fetched = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kTickerAhead < n) __builtin_prefetch(g.members[i + kTickerAhead]);
        if (i + kAhead < n) {
            const Ticker* ahead = g.members[i + kAhead];
            if (ahead && ahead->hot_ != fetched) {
                fetched = ahead->hot_;
                for (std::size_t b = 0; b < ahead->hotBytes_; b += 64) __builtin_prefetch(ahead->hot_ + b);
            }
        }
        Ticker* t = g.members[i];
        if (!t) continue;
        t->tick();
        if (g.members[i] != t) continue;  // it left while ticking
        if (w != i) {
            g.members[w] = t;
            t->slot_ = static_cast<std::uint32_t>(w);
            g.members[i] = nullptr;
        }
        ++w;
    }
    for (std::size_t i = n; i < g.members.size(); ++i) {
        if (Ticker* t = g.members[i]) {
            g.members[w] = t;
            t->slot_ = static_cast<std::uint32_t>(w++);
        }
    }
    g.members.resize(w);
    g.walking = false;
    // Last: this may destroy the group (its timer's task is a copy, so returning is safe).
    if (g.live == 0) dropEmptyGroups();
}

} // namespace game
