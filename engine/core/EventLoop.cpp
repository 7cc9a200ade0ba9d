/*
 * Keeps timers in two places: reusable slots hold the functions, and a queue ordered by due time
 * holds ids that lead to them. schedule() fills both and hands out a Timer; runDue() runs the
 * posted tasks, then pops due entries and looks up their slots. Cancelling leaves the queue alone,
 * and a stale entry is recognised by its generation. Posted tasks cross threads under
 * postedMutex_; the timer state has no lock and belongs to the loop's thread.
 */
#include "engine/core/EventLoop.hpp"

#include <algorithm>
#include <cassert>

namespace core {
namespace {
thread_local EventLoop* g_current = nullptr;
constexpr double kMaxBacklogMs = 1000;

std::uint64_t makeId(std::uint32_t index, std::uint32_t generation) {
    // Slot 2 in generation 1 gives 0x100000002; the same slot reused later gives a different id.
    return (std::uint64_t{generation} << 32) | index;
}
std::uint32_t indexOf(std::uint64_t id) { return static_cast<std::uint32_t>(id & 0xffffffffu); }
std::uint32_t generationOf(std::uint64_t id) { return static_cast<std::uint32_t>(id >> 32); }
} // namespace

Timer::Timer(Timer&& o) noexcept
    : loop_(std::exchange(o.loop_, nullptr)), loopAlive_(std::move(o.loopAlive_)), id_(o.id_) {}

Timer& Timer::operator=(Timer&& o) noexcept {
    if (this != &o) {
        // The timer already held is cancelled first, or it would run on with no handle to stop it.
        cancel();
        loop_ = std::exchange(o.loop_, nullptr);
        loopAlive_ = std::move(o.loopAlive_);
        id_ = o.id_;
    }
    return *this;
}

void Timer::cancel() {
    if (auto* l = loop()) l->cancel(id_);
    loop_ = nullptr;
}

bool Timer::active() const {
    const EventLoop* l = loop();
    return l && l->isActive(id_);
}

EventLoop::EventLoop(Clock& clock) : clock_(clock), previous_(g_current) { g_current = this; }

EventLoop::~EventLoop() {
    if (g_current == this) g_current = previous_;
}

EventLoop& EventLoop::current() {
    assert(g_current && "No EventLoop on this thread: construct one (with a ManualClock in tests) first");
    return *g_current;
}

EventLoop* EventLoop::currentOrNull() { return g_current; }

Timer EventLoop::setTimeout(double ms, Task task) { return schedule(std::max(0.0, ms), 0, std::move(task)); }

Timer EventLoop::setInterval(double ms, Task task) {
    // A period of 0 marks a one-shot in the slot, so this floor also keeps setInterval(0)
    // repeating.
    const double period = std::max(1.0, ms);
    return schedule(period, period, std::move(task));
}

Timer EventLoop::schedule(double ms, double periodMs, Task task) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.task = std::move(task);
    s.periodMs = periodMs;
    s.active = true;
    ++activeCount_;
    const auto id = makeId(index, s.generation);
    queue_.push({nowMs() + ms, nextOrder_++, id});
    return Timer(this, lifetime_.watch(), id);
}

EventLoop::Slot* EventLoop::slotFor(std::uint64_t id) {
    const auto index = indexOf(id);
    if (index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    // A handle kept past its timer's end meets a newer generation here and gets null.
    return s.active && s.generation == generationOf(id) ? &s : nullptr;
}

const EventLoop::Slot* EventLoop::slotFor(std::uint64_t id) const {
    return const_cast<EventLoop*>(this)->slotFor(id);
}

bool EventLoop::isActive(std::uint64_t id) const { return slotFor(id) != nullptr; }

void EventLoop::cancel(std::uint64_t id) {
    Slot* s = slotFor(id);
    if (!s) return;
    // The queue entry stays behind and is dropped when it comes up (its generation no longer matches).
    s->active = false;
    // A timer that cancels itself from its own callback must not destroy the function that runs.
    if (id == runningId_) retired_ = std::move(s->task);
    s->task = nullptr;
    ++s->generation;
    --activeCount_;
    freeSlots_.push_back(indexOf(id));
}

void EventLoop::post(Task task) {
    std::function<void()> wake;
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
        // Copied so that it can be called after the lock is released; a wakeup that itself posts
        // would otherwise deadlock.
        wake = wakeup_;
    }
    if (wake) wake();
}

void EventLoop::setWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(postedMutex_);
    wakeup_ = std::move(wakeup);
}

void EventLoop::dispatch(const Task& task) {
    if (scope_) scope_(task);
    else task();
}

std::size_t EventLoop::runDue() {
    std::size_t ran = 0;
    std::vector<Task> tasks;
    {
        std::lock_guard lock(postedMutex_);
        tasks.swap(posted_);
    }
    for (auto& t : tasks) {
        dispatch(t);
        ++ran;
    }

    const double now = nowMs();
    // Timers made by the callbacks below get orders from here on, and the loop stops when one
    // comes up, so a zero timeout that reschedules itself cannot hold the turn for ever.
    const std::uint64_t orderLimit = nextOrder_;
    while (!queue_.empty() && queue_.top().atMs <= now && queue_.top().order < orderLimit) {
        const Due due = queue_.top();
        queue_.pop();
        Slot* s = slotFor(due.id);
        if (!s) continue;  // cancelled
        if (s->periodMs > 0) {
            // Period 16, due at 100, now 150: runs for 100, 116, 132 and 148, then waits for 164.
            // With now at 5000, 116 lies more than a second back, so next becomes 5000 and the
            // backlog is dropped.
            double next = due.atMs + s->periodMs;
            if (next < now - kMaxBacklogMs) next = now;
            // Catch-up entries keep an order below the limit so they still run in this turn.
            queue_.push({next, next <= now ? due.order : nextOrder_++, due.id});
            runningId_ = due.id;
            dispatch(s->task);  // `s` may dangle after this: the callback can add timers
            runningId_ = 0;
            retired_ = nullptr;
        } else {
            // Taken out and its slot freed before it runs, so inside the callback the handle is
            // already inactive.
            Task task = std::move(s->task);
            cancel(due.id);
            dispatch(task);
        }
        ++ran;
    }
    return ran;
}

std::optional<double> EventLoop::msUntilNextDue() const {
    {
        std::lock_guard lock(postedMutex_);
        if (!posted_.empty()) return 0.0;
    }
    // Skip cancelled heads without mutating: the queue is cleaned as it is dispatched.
    if (queue_.empty()) return std::nullopt;
    // What is left in the queue belongs to cancelled timers.
    if (activeCount_ == 0) return std::nullopt;
    return std::max(0.0, queue_.top().atMs - nowMs());
}

Connection EventLoop::onFrame(std::function<void(double)> handler) { return frame_.connect(std::move(handler)); }

void EventLoop::runFrame(double deltaSeconds) {
    dispatch([&] { frame_.emit(deltaSeconds); });
}

void EventLoop::quit(int code) {
    // The first code wins; later calls change nothing.
    if (!quitCode_) quitCode_ = code;
}

} // namespace core
