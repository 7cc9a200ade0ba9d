#pragma once
// Time sources for the event loop. Everything the game schedules is in milliseconds of this clock.
#include <chrono>

namespace core {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed origin; never goes backwards.
    virtual double nowMs() const = 0;
};

// The wall clock (steady, unaffected by system time changes).
class SteadyClock final : public Clock {
public:
    double nowMs() const override;
private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

// A clock that only moves when told to; tests drive timers with it instead of sleeping.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double startMs = 0) : now_(startMs) {}
    double nowMs() const override { return now_; }
    void set(double ms) { now_ = ms; }
    void advance(double ms) { now_ += ms; }
private:
    double now_;
};

} // namespace core
