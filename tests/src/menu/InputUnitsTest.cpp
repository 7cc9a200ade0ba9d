/*
 * Drives the slider, number field and checkbox without a window, calling their input methods
 * directly and reading back what they show and report. Time comes from a clock moved by hand, so a
 * delayed report lands at a known millisecond. The slider and number field report after a pause in
 * input, the checkbox within the toggle call itself. Each widget keeps what the player entered
 * beside the parameter its owner sets, and the tests check when one gives way to the other.
 */
#include "src/menu/widgets/CheckboxInput.hpp"
#include "src/menu/widgets/NumberInput.hpp"
#include "src/menu/widgets/SliderInput.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

#include <vector>

using game::CheckboxInput;
using game::NumberInput;
using game::SliderInput;

class InputUnitsTest : public ::testing::Test {
protected:
    // Moves the clock first, then runs what is due by the new time; the other way round, a report
    // due at the new time would wait for the next call.
    void passMs(double ms) {
        clock.advance(ms);
        loop.runDue();
    }
    // The loop is built with the clock, so the clock must be declared first; it then also outlives
    // the loop.
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    std::vector<double> reported;
};

TEST_F(InputUnitsTest, SliderShowsAtOnceAndReportsOnly128MsAfterTheLastMove) {
    SliderInput s({.value = 25, .onChange = [this](double v) { reported.push_back(v); }, .min = 0, .max = 100, .step = 5});
    s.move(40);
    EXPECT_EQ(s.shown(), 40);
    passMs(100);
    // Each move restarts the wait: 200 ms pass before the third move, but no gap between moves
    // reaches 128 ms, so neither 40 nor 55 is reported.
    s.move(55);
    passMs(100);
    s.move(70);
    EXPECT_EQ(s.shownText(), "70");
    passMs(127);
    EXPECT_TRUE(reported.empty());
    passMs(1);
    EXPECT_EQ(reported, std::vector<double>{70});
    EXPECT_FALSE(s.pending());
}

TEST_F(InputUnitsTest, SliderSnapsToItsStepAndRoundsOnlyWholeSteps) {
    struct Case { double min, max, step, moveTo, shown; const char* suffix; const char* text; };
    // The nearest step wins: 42.4 / 5 = 8.48 goes down to 40, 43 / 5 = 8.6 goes up to 45. Moves
    // past an end land on it, as 140 gives 100.
    const Case cases[] = {
        {0, 100, 5, 42.4, 40, "", "40"},
        {0, 100, 5, 43, 45, "", "45"},
        {0, 100, 5, 140, 100, "", "100"},
        {0.25, 2, 0.25, 1.3, 1.25, "x", "1.25x"},   // never rounded to a whole number
        {0.25, 2, 0.25, 0.1, 0.25, "x", "0.25x"},
        {0.25, 2, 0.25, 2, 2, "x", "2x"},
    };
    for (const Case& c : cases) {
        SliderInput s({.value = c.min, .suffix = c.suffix, .min = c.min, .max = c.max, .step = c.step});
        s.move(c.moveTo);
        EXPECT_DOUBLE_EQ(s.shown(), c.shown) << c.moveTo;
        EXPECT_EQ(s.shownText(), c.text);
    }
}

TEST_F(InputUnitsTest, SliderFollowsItsParameterOnlyWhenTheParameterChanges) {
    SliderInput s({.value = 25, .min = 0, .max = 100, .step = 5});
    EXPECT_EQ(s.shownText(), "25");
    s.move(60);
    s.setValue(25);  // unchanged parameter: the player's value stays
    EXPECT_EQ(s.shown(), 60);
    // The result is 33, not 35: a value from the parameter is rounded but not snapped to the
    // multiples of 5.
    s.setValue(33.4);  // a whole step: the shown value is a whole number even from the parameter
    EXPECT_EQ(s.shown(), 33);
    SliderInput r({.value = 1, .suffix = "x", .min = 0.25, .max = 2, .step = 0.25});
    EXPECT_EQ(r.shownText(), "1x");
}

TEST_F(InputUnitsTest, SliderStepsByWholeStepsWithinItsRange) {
    SliderInput s({.value = 1, .suffix = "x", .onChange = [this](double v) { reported.push_back(v); },
                   .min = 0.25, .max = 2, .step = 0.25});
    s.stepBy(1);
    EXPECT_EQ(s.shownText(), "1.25x");
    // Eight steps of 0.25 down from 1.25 would reach -0.75, so the range holds it at 0.25.
    s.stepBy(-8);
    EXPECT_EQ(s.shownText(), "0.25x");
    passMs(128);
    EXPECT_EQ(reported, std::vector<double>{0.25}) << "key steps are debounced like drags";
}

TEST_F(InputUnitsTest, SliderThatGoesAwayNeverReports) {
    {
        SliderInput s({.value = 0, .onChange = [this](double v) { reported.push_back(v); }, .min = 0, .max = 100, .step = 5});
        s.move(50);
    }
    passMs(500);
    EXPECT_TRUE(reported.empty());
}

TEST_F(InputUnitsTest, NumberFieldReportsTypedNumbersUnclampedAndClampsOnLeaving) {
    NumberInput n({.value = 4, .onChange = [this](double v) { reported.push_back(v); }, .min = 0, .max = 8192});
    EXPECT_EQ(n.text(), "4");
    n.type("9");
    passMs(50);
    n.type("900");
    passMs(50);
    n.type("9000");
    // Typing is not clamped, so 9000 goes out although the maximum is 8192; 9 and 900 were
    // replaced before their 128 ms were over.
    passMs(128);
    EXPECT_EQ(reported, std::vector<double>{9000});
    n.setValue(9000);
    n.blur();
    EXPECT_EQ(n.text(), "8192");
    EXPECT_EQ(reported.back(), 8192);
    n.type("-5");
    n.blur();  // leaving before the 128 ms: the clamped value is the last word
    passMs(500);
    EXPECT_EQ(n.text(), "0");
    EXPECT_EQ(reported.back(), 0);
    // The three reports are 9000, 8192 and 0; a fourth would mean the pending -5 had survived the
    // blur.
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(InputUnitsTest, NumberFieldTextFollowsTheStoredNumber) {
    // The owner passes the reported number back as the parameter, as the settings screen does.
    NumberInput* self = nullptr;
    NumberInput n({.value = 4, .onChange = [&](double v) { self->setValue(v); }, .min = 0, .max = 8192});
    self = &n;
    n.type("08");
    EXPECT_EQ(n.text(), "08");
    passMs(128);
    EXPECT_EQ(n.text(), "8");
    n.type("");
    passMs(128);
    EXPECT_EQ(n.text(), "0");
}

TEST_F(InputUnitsTest, NumberTextParsing) {
    // A text counts only as a whole: 12abc gives 0, not the 12 it begins with. Outer spaces and a
    // sign are accepted, and a number too large for a double becomes infinity.
    struct Case { const char* text; double value; } cases[] = {
        {"", 0}, {"12", 12}, {" 7 ", 7}, {"+5", 5}, {"-3", -3}, {"1.5", 1.5}, {"1.2.3", 0}, {"12abc", 0},
        {"-", 0}, {".", 0}, {"1e400", HUGE_VAL},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberInput::parse(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(InputUnitsTest, CheckboxReportsAtOnceAndItsTextFollowsTheParameter) {
    std::vector<bool> seen;
    CheckboxInput c({.checked = true, .onChange = [&](bool v) { seen.push_back(v); }});
    EXPECT_EQ(c.stateText(), "Enabled");
    c.toggle();
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_FALSE(c.shown());
    EXPECT_EQ(c.stateText(), "Enabled") << "the text follows the parameter, which has not changed yet";
    c.setChecked(false);
    EXPECT_EQ(c.stateText(), "Disabled");
    c.setChecked(true);
    EXPECT_TRUE(c.shown());
    // The text is looked up when asked for, so a new language reaches a checkbox built before the
    // change.
    state::stores().settings.setLanguage("fr");
    EXPECT_EQ(c.stateText(), "Activé");
}
