#pragma once
// Naming the time of day: the periods by fixed 3600-second hours of the clock's time of day,
// whatever the clock's day configuration, and the hours and minutes texts (which do use the
// clock's hour length).
#include <array>
#include <string>
#include <string_view>

namespace state { struct LanguageTable; }

namespace game {

enum class TodKey { morning, noon, afternoon, evening, night };

struct TodRange {
    TodKey key;
    std::string_view name;
    double startHour, endHour;
};

// In lookup order. `night` starts above its end, so it never matches: it is the fallback.
inline constexpr std::array<TodRange, 5> todRanges{{
    {TodKey::morning, "morning", 2, 6},
    {TodKey::noon, "noon", 6, 12},
    {TodKey::afternoon, "afternoon", 12, 18},
    {TodKey::evening, "evening", 18, 22},
    {TodKey::night, "night", 22, 2},
}};

// The first range with start x 3600 <= tod < end x 3600, else night.
TodKey todKeyFor(double tod);
std::string_view todKeyName(TodKey key);
// The period's name in a language table (group `time`, table `todNames`).
std::string_view todName(const state::LanguageTable& table, TodKey key);

struct ClockReading {
    std::string hours;    // floor(tod / (m x s)), at least two digits
    std::string minutes;  // floor((tod mod (m x s)) / s), at least two digits
    TodKey period = TodKey::morning;
};
// Reads the clock as the Clock widget shows it.
ClockReading readClock(double tod, double minutesInHour, double secondsInMinute);

} // namespace game
