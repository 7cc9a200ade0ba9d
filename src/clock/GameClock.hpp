#pragma once
// The process-wide game clock: game time and time of day in game seconds, and the day
// configuration. One state for the whole run; only `configurate` changes the day configuration
// and the clock's own factor (the store's time fields are configuration the clock never reads).
namespace game {

class GameClock {
public:
    GameClock() = delete;

    static double time() { return time_; }
    static double tod() { return tod_; }
    static double hoursInDay() { return hoursInDay_; }
    static double minutesInHour() { return minutesInHour_; }
    static double secondsInMinute() { return secondsInMinute_; }
    static double timeMultiplier() { return timeMultiplier_; }
    static double dayLength() { return hoursInDay_ * minutesInHour_ * secondsInMinute_; }

    // Advances the game time by `delta` game seconds times the clock's own factor.
    static void update(double delta);
    // Sets the time and the day, unchecked: callers pass counts of at least 1 (a day of no length
    // keeps the time of day at 0 rather than making it NaN).
    static void configurate(double time, double hoursInDay, double minutesInHour, double secondsInMinute,
                            double timeMultiplier);
    // Time of day = remainder of the time by the day length, with truncating division.
    static void updateTod();

private:
    static inline double time_ = 0;
    static inline double tod_ = 0;
    static inline double hoursInDay_ = 24;
    static inline double minutesInHour_ = 60;
    static inline double secondsInMinute_ = 60;
    static inline double timeMultiplier_ = 1;
};

} // namespace game
