#pragma once
// The game's event loop: wall-clock timers in milliseconds (one-shot and repeating), tasks posted
// from any thread, and frame scheduling. The host turns it; everything it dispatches runs on the
// game thread, one callback at a time, each inside the dispatch scope (stores batch their
// notifications there).
//
// Timer rules (as a browser's timers behave):
//  - timers fire in order of due time; equal due times fire in the order they were scheduled;
//  - a repeating timer's next due time is its previous due time plus its period, so a loop that
//    turns late catches up (at most one second of backlog is kept; beyond that it resynchronises);
//  - a timer created while timers are dispatched fires at the earliest in the next turn;
//  - repeating periods are at least 1 ms.
#include "engine/core/Clock.hpp"
#include "engine/core/Lifetime.hpp"
#include "engine/core/Signal.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <queue>
#include <vector>

namespace core {

using Task = std::function<void()>;
class EventLoop;

// Handle to a scheduled timer. Destroying or resetting it cancels the timer, so a unit that owns
// its timers cannot be called back after it is gone.
class Timer {
public:
    Timer() = default;
    Timer(Timer&& o) noexcept;
    Timer& operator=(Timer&& o) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void cancel();
    // True while the timer is scheduled (a one-shot timer stops being active once it has fired).
    bool active() const;
    // Lets the timer run on without this handle (it can then no longer be cancelled).
    void detach() { loop_ = nullptr; }

private:
    friend class EventLoop;
    Timer(EventLoop* loop, Lifetime::Watch loopAlive, std::uint64_t id) : loop_(loop), loopAlive_(std::move(loopAlive)), id_(id) {}
    // The loop, or null once detached; a handle that outlives its loop is inert (loopAlive_ says).
    EventLoop* loop() const { return loop_ && loopAlive_.alive() ? loop_ : nullptr; }
    EventLoop* loop_ = nullptr;
    Lifetime::Watch loopAlive_;
    std::uint64_t id_ = 0;
};

class EventLoop {
public:
    explicit EventLoop(Clock& clock);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The loop the game runs on: the most recently constructed loop that is still alive.
    static EventLoop& current();
    static EventLoop* currentOrNull();

    Clock& clock() const { return clock_; }
    double nowMs() const { return clock_.nowMs(); }

    [[nodiscard]] Timer setTimeout(double ms, Task task);
    [[nodiscard]] Timer setInterval(double ms, Task task);

    // Thread-safe: runs `task` on the game thread at the loop's next turn, in posting order.
    void post(Task task);

    // Runs posted tasks, then every timer due at the current time. Returns how many callbacks ran.
    std::size_t runDue();
    // Milliseconds until the earliest timer is due (0 when one is due now); nothing when no timer is
    // scheduled. Posted tasks count as due now.
    std::optional<double> msUntilNextDue() const;
    std::size_t activeTimers() const { return activeCount_; }

    // Frames: the host draws a frame when one was requested, then calls the frame handlers in
    // connection order with the time since the previous frame in seconds.
    void requestFrame() { frameRequested_ = true; }
    bool takeFrameRequest() { return std::exchange(frameRequested_, false); }
    [[nodiscard]] Connection onFrame(std::function<void(double)> handler);
    void runFrame(double deltaSeconds);

    // Runs `task` inside the dispatch scope. The host dispatches input events through this.
    void dispatch(const Task& task);
    // Installs the wrapper every dispatched callback runs in (one per loop; replaces the previous).
    void setDispatchScope(std::function<void(const Task&)> scope) { scope_ = std::move(scope); }
    // Called from post() on any thread, so that a host blocked waiting for input wakes up.
    void setWakeup(std::function<void()> wakeup);

    // Asks the host to end the process with `code` after the current callback.
    void quit(int code);
    bool quitRequested() const { return quitCode_.has_value(); }
    int exitCode() const { return quitCode_.value_or(0); }

private:
    friend class Timer;
    struct Slot {
        Task task;
        double periodMs = 0;  // 0: one-shot
        std::uint32_t generation = 1;  // ids are never 0
        bool active = false;
    };
    struct Due {
        double atMs;
        std::uint64_t order;
        std::uint64_t id;
        bool operator>(const Due& o) const { return atMs != o.atMs ? atMs > o.atMs : order > o.order; }
    };

    Timer schedule(double ms, double periodMs, Task task);
    void cancel(std::uint64_t id);
    bool isActive(std::uint64_t id) const;
    Slot* slotFor(std::uint64_t id);
    const Slot* slotFor(std::uint64_t id) const;

    Clock& clock_;
    Lifetime lifetime_;  // lets timer handles that outlive the loop know it is gone
    std::deque<Slot> slots_;  // a deque: a running callback's slot never moves when timers are added
    std::vector<std::uint32_t> freeSlots_;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_;
    std::uint64_t nextOrder_ = 0;
    std::size_t activeCount_ = 0;
    std::uint64_t runningId_ = 0;  // the repeating timer whose callback runs now
    Task retired_;                 // its function, when it cancelled itself

    mutable std::mutex postedMutex_;
    std::vector<Task> posted_;
    std::function<void()> wakeup_;

    Signal<double> frame_;
    bool frameRequested_ = true;
    std::function<void(const Task&)> scope_;
    std::optional<int> quitCode_;
    EventLoop* previous_ = nullptr;
};

} // namespace core
