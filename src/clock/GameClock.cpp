#include "src/clock/GameClock.hpp"

#include <cmath>

namespace game {

void GameClock::update(double delta) {
    time_ += delta * timeMultiplier_;
    updateTod();
}

void GameClock::configurate(double time, double hoursInDay, double minutesInHour, double secondsInMinute,
                            double timeMultiplier) {
    time_ = time;
    hoursInDay_ = hoursInDay;
    minutesInHour_ = minutesInHour;
    secondsInMinute_ = secondsInMinute;
    timeMultiplier_ = timeMultiplier;
    updateTod();
}

// std::fmod truncates (its result has the sign of the time), as the clock's remainder must.
// A day without length (a configuration of zero hours, minutes or seconds) would make every
// reading NaN: such a day has only its start.
void GameClock::updateTod() {
    const double day = dayLength();
    tod_ = day > 0 && std::isfinite(day) ? std::fmod(time_, day) : 0;
}

} // namespace game
