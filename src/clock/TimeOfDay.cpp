/*
 * Turns a time of day in seconds into a period, its names and two-digit clock texts, without
 * keeping any state.
 */
#include "src/clock/TimeOfDay.hpp"

#include "state/Language.hpp"

#include <cmath>
#include <cstdio>

namespace game {
namespace {

// The format rounds, so callers floor first: 59.6 would otherwise read 60.
std::string twoDigits(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02.0f", v);
    return buf;
}

} // namespace

TodKey todKeyFor(double tod) {
    for (const auto& r : todRanges)
        if (tod >= r.startHour * 3600 && tod < r.endHour * 3600) return r.key;
    return TodKey::night;
}

// Indexes by the enum's value, so todRanges must keep the order of TodKey.
std::string_view todKeyName(TodKey key) { return todRanges[static_cast<std::size_t>(key)].name; }

std::string_view todName(const state::LanguageTable& table, TodKey key) {
    const auto& n = table.time.todNames;
    switch (key) {
    case TodKey::morning: return n.morning;
    case TodKey::noon: return n.noon;
    case TodKey::afternoon: return n.afternoon;
    case TodKey::evening: return n.evening;
    case TodKey::night: return n.night;
    }
    return n.night;
}

// With 60 and 60, a tod of 52290 gives hours 14, a rest of 1890 s and so minutes 31, and the
// period afternoon (43200 to 64800).
ClockReading readClock(double tod, double minutesInHour, double secondsInMinute) {
    const double hour = minutesInHour * secondsInMinute;
    ClockReading r;
    r.hours = twoDigits(std::floor(tod / hour));
    r.minutes = twoDigits(std::floor(std::fmod(tod, hour) / secondsInMinute));
    r.period = todKeyFor(tod);
    return r;
}

} // namespace game
