/*
 * Checks time settings before they enter their store, and owns the single set of stores that the
 * program shares. Each setter does its check inside update(), so a rejected value leaves the state
 * alone but still counts as a setter call and reaches watchers that ask for every call.
 */
#include "state/Stores.hpp"

#include <cmath>

namespace state {
namespace {
// NaN fails every comparison, so it is never within bounds.
bool atLeastOne(double v) { return v >= 1 && v < INFINITY; }
// Both ends are allowed, so a multiplier of 0 is accepted.
bool multiplierOk(double v) { return v >= 0 && v <= 1000; }
bool proportionOk(double v) { return v >= 0 && v <= 1; }
} // namespace

void TimeConfigStore::setHoursInDay(double v) {
    update([&](auto& s) { if (atLeastOne(v)) s.hoursInDay = v; });
}
void TimeConfigStore::setMinutesInHour(double v) {
    update([&](auto& s) { if (atLeastOne(v)) s.minutesInHour = v; });
}
void TimeConfigStore::setSecondsInMinute(double v) {
    update([&](auto& s) { if (atLeastOne(v)) s.secondsInMinute = v; });
}
void TimeConfigStore::setTimeMultiplier(double v) {
    update([&](auto& s) { if (multiplierOk(v)) s.timeMultiplier = v; });
}
void TimeConfigStore::setNightProportion(double v) {
    update([&](auto& s) { if (proportionOk(v)) s.nightProportion = v; });
}

void TimeConfigStore::setTimeConfiguration(double timeMultiplier, double hoursInDay, double minutesInHour,
                                           double secondsInMinute, double nightProportion) {
    // Supplies the fallbacks: an hoursInDay of 0 becomes 24, whatever the store held before.
    const TimeConfigState d;
    update([&](auto& s) {
        s.timeMultiplier = multiplierOk(timeMultiplier) ? timeMultiplier : d.timeMultiplier;
        s.hoursInDay = atLeastOne(hoursInDay) ? hoursInDay : d.hoursInDay;
        s.minutesInHour = atLeastOne(minutesInHour) ? minutesInHour : d.minutesInHour;
        s.secondsInMinute = atLeastOne(secondsInMinute) ? secondsInMinute : d.secondsInMinute;
        s.nightProportion = proportionOk(nightProportion) ? nightProportion : d.nightProportion;
    });
}

Stores& stores() {
    static Stores s;
    return s;
}

void resetStores() {
    auto& s = stores();
    // Holds notifications back until all stores are reset, so watchers don't see a half-reset mix.
    Batch batch;
    s.init.resetToDefaults();
    s.campaign.resetToDefaults();
    s.menu.resetToDefaults();
    s.time.resetToDefaults();
    s.region.resetToDefaults();
    s.tools.resetToDefaults();
    // Detaching loads plain defaults and skips saving; resetToDefaults() would leave the storage
    // attached for later setters to write to.
    s.settings.attachStorage(nullptr);
}

} // namespace state
