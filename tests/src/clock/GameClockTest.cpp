// The game clock, its per-frame updater and the naming of the time of day.
#include "src/clock/ClockUpdater.hpp"
#include "src/clock/GameClock.hpp"
#include "src/clock/TimeOfDay.hpp"

#include "state/Language.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

#include <set>

namespace game {
namespace {

// Steps the game clock by hand and checks the running time, the time of day wrapped out of it, and
// the period and digits read from that. The clock is static and so shared by the process: a test
// configures it first or starts from the fixture's fresh state. ClockUpdater scales a frame's
// seconds by the speed in the stores before they reach the clock, while the naming functions work
// on a plain number of seconds.
struct ClockFixture : ::testing::Test {
    testsupport::FreshProcess fresh;
};

TEST_F(ClockFixture, UpdateAndConfigurate) {
    GameClock::configurate(50400, 24, 60, 60, 1);
    EXPECT_EQ(GameClock::time(), 50400);
    EXPECT_EQ(GameClock::tod(), 50400);
    // Passes one whole day: the time keeps growing to 136810, and the time of day is the remainder
    // by 86400, 50410.
    GameClock::update(86400 + 10);
    EXPECT_EQ(GameClock::time(), 50400 + 86410);
    EXPECT_EQ(GameClock::tod(), 50410);
    // The day is 1 * 1 * 60 = 60 seconds long, so 100 leaves 40. The update below counts double:
    // 100 + 15 * 2 = 130, which leaves 10.
    GameClock::configurate(100, 1, 1, 60, 2);  // a one-minute day, clock factor 2
    EXPECT_EQ(GameClock::dayLength(), 60);
    EXPECT_EQ(GameClock::tod(), 40);
    GameClock::update(15);
    EXPECT_EQ(GameClock::time(), 130);
    EXPECT_EQ(GameClock::tod(), 10);
    EXPECT_EQ(GameClock::timeMultiplier(), 2);
}

TEST_F(ClockFixture, RemainderTruncatesTowardZero) {
    GameClock::configurate(-90000, 24, 60, 60, 1);
    // The remainder keeps the sign of the time: -90000 is one whole day back and -3600 more.
    // Rounding down would give 82800.
    EXPECT_EQ(GameClock::tod(), -3600);
}

TEST_F(ClockFixture, ADayWithoutLengthKeepsTheTimeOfDayAtZero) {
    // Zero hours make a day of length 0, by which no remainder can be taken; the time itself still
    // runs on.
    GameClock::configurate(5000, 0, 60, 60, 1);
    EXPECT_EQ(GameClock::tod(), 0);
    GameClock::update(10);
    EXPECT_EQ(GameClock::time(), 5010);
    EXPECT_EQ(GameClock::tod(), 0);
}

TEST_F(ClockFixture, UpdaterScalesByTheStoreSpeedUnlessPaused) {
    ClockUpdater updater;
    GameClock::configurate(1000, 24, 60, 60, 1);
    EXPECT_EQ(updater.update(0.5, false), 0.5);
    EXPECT_EQ(GameClock::time(), 1000.5);
    state::stores().time.setTimeMultiplier(768);
    updater.update(0.25, true);
    EXPECT_EQ(GameClock::time(), 1000.5);
    updater.update(0.25, false);
    // 0.25 s at speed 768 adds 192. The numbers are exact in binary, so == is enough.
    EXPECT_EQ(GameClock::time(), 1192.5);
    state::stores().time.setTimeMultiplier(0);
    updater.update(10, false);
    EXPECT_EQ(GameClock::time(), 1192.5);
}

TEST_F(ClockFixture, ADayAtTopSpeedPassesIn112AndAHalfSeconds) {
    ClockUpdater updater;
    state::stores().time.setTimeMultiplier(768);
    for (int frame = 0; frame < 6750; ++frame) updater.update(1.0 / 60, false);  // 112.5 s at 60 fps
    // 6750 frames of 1/60 s are 112.5 s, times 768 is 86400. 1/60 is not exact in binary, hence
    // the tolerance.
    EXPECT_NEAR(GameClock::time(), 86400, 1e-6);
}

TEST(TimeOfDay, PeriodBoundaries) {
    // A boundary belongs to the period it begins. Night lies at both ends of the day and has no
    // upper limit, so 108000 is night too.
    const std::pair<double, TodKey> cases[] = {
        {0, TodKey::night},         {7199.9, TodKey::night},       {7200, TodKey::morning},
        {21599.9, TodKey::morning}, {21600, TodKey::noon},         {43200, TodKey::afternoon},
        {64800, TodKey::evening},   {79199.9, TodKey::evening},    {79200, TodKey::night},
        {86399.9, TodKey::night},   {108000, TodKey::night},
    };
    for (auto [tod, key] : cases) EXPECT_EQ(todKeyFor(tod), key) << tod;
}

TEST(TimeOfDay, ReadingsPadToTwoDigits) {
    struct Case {
        double tod, m, s;
        const char* hours;
        const char* minutes;
    };
    // Fractions are cut off and hours do not wrap at 24: 100000 is 27 hours of 3600 with 2800
    // left, which is 46 minutes. With 10 and 10 an hour is 100 seconds, so 125 reads 01:02.
    const Case cases[] = {
        {0, 60, 60, "00", "00"},       {50400, 60, 60, "14", "00"},   {86399.9, 60, 60, "23", "59"},
        {3599.9, 60, 60, "00", "59"},  {100000, 60, 60, "27", "46"},  {125, 10, 10, "01", "02"},
    };
    for (const auto& c : cases) {
        const auto r = readClock(c.tod, c.m, c.s);
        EXPECT_EQ(r.hours, c.hours) << c.tod;
        EXPECT_EQ(r.minutes, c.minutes) << c.tod;
    }
}

TEST_F(ClockFixture, ShortAndLongDays) {
    std::set<TodKey> twelve;
    GameClock::configurate(0, 12, 60, 60, 1);
    for (int i = 0; i < 2 * 43200; i += 60) {
        GameClock::update(60);
        twelve.insert(todKeyFor(GameClock::tod()));
    }
    // A 12-hour day wraps at 43200, the very second at which afternoon would begin.
    EXPECT_EQ(twelve, (std::set<TodKey>{TodKey::night, TodKey::morning, TodKey::noon}));

    GameClock::configurate(79200, 30, 60, 60, 1);
    EXPECT_EQ(todKeyFor(GameClock::tod()), TodKey::night);
    // Stops 0.1 s before the end of the 30-hour day, in its last hour, 29.
    GameClock::update(108000 - 79200 - 0.1);
    EXPECT_EQ(todKeyFor(GameClock::tod()), TodKey::night);
    EXPECT_EQ(readClock(GameClock::tod(), 60, 60).hours, "29");
    GameClock::update(0.1 + 7200);  // wrapped: 02:00 of the next day
    EXPECT_EQ(todKeyFor(GameClock::tod()), TodKey::morning);
}

TEST(TimeOfDay, NamesFromTheLanguageTables) {
    // Both tables carry the same Latin names, so the language does not change them.
    for (const auto* table : {&state::englishTable(), &state::frenchTable()}) {
        EXPECT_EQ(todName(*table, TodKey::morning), "Mane");
        EXPECT_EQ(todName(*table, TodKey::noon), "Meridies");
        EXPECT_EQ(todName(*table, TodKey::afternoon), "Nona hora");
        EXPECT_EQ(todName(*table, TodKey::evening), "Vespera");
        EXPECT_EQ(todName(*table, TodKey::night), "Nox");
    }
    EXPECT_EQ(todKeyName(TodKey::afternoon), "afternoon");
}

} // namespace
} // namespace game
