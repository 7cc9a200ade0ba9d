// The label texts: number forms, the NPC label's lines and the workshop's effects.
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/scene/Color.hpp"
#include "src/entities/Factories.hpp"
#include "src/entities/LabelTexts.hpp"
#include "src/entities/Worlds.hpp"
#include "src/entities/npc/appearance/NPCDebugLabel.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

using namespace game;

TEST(LabelTexts, NumberForms) {
    struct Case { double v; const char* shortest; const char* two; };
    // The pairs set both forms side by side: 12.1 keeps just the digits it needs as "12.1" but is
    // padded to "12.10", while 0.001 survives in the shortest form and rounds away to "0.00". The
    // double nearest 0.005 lies slightly above it, so two decimals give "0.01".
    const Case cases[] = {{8, "8", "8.00"},         {-3.25, "-3.25", "-3.25"}, {12.1, "12.1", "12.10"},
                          {0.001, "0.001", "0.00"}, {-0.01, "-0.01", "-0.01"}, {0.005, "0.005", "0.01"},
                          {1, "1", "1.00"},         {0, "0", "0.00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(shortestNumber(c.v), c.shortest) << c.v;
        EXPECT_EQ(fixedNumber(c.v, 2), c.two) << c.v;
    }
}

TEST(LabelTexts, NeedsDesiresAndDecision) {
    testsupport::FreshProcess fresh;
    Needs needs;
    needs[Needs::hunger].current = 0.12;
    needs[Needs::thirst].current = 0.05;
    needs[Needs::shelter].current = 0.19;
    needs[Needs::fatigue].current = 0.01;
    // Needs print with three decimals in index order, and each entry ends in a space, the last one
    // included.
    EXPECT_EQ(needsText(needs), "hunger: 0.120 thirst: 0.050 shelter: 0.190 fatigue: 0.010 ");
    Desires desires;
    desires[Desires::wealth].current = 0.25;
    // Desires use four decimals where needs use three, and the untouched ones still print as
    // 0.0000 instead of being left out.
    EXPECT_EQ(desiresText(desires), "wealth: 0.2500 status: 0.0000 social: 0.0000 entertainment: 0.0000 ");
    EXPECT_EQ(decisionText(std::nullopt), "No decisions.");
    auto workshop = createWorkshop({.position = {8, 0, 8}});
    // Coordinates go through the shortest form, so 8 prints as "8" and not "8.00".
    EXPECT_EQ(decisionText(makeDecision("hunger", true, workshop, 0.5)), "hunger [8,0,8]");
    workshop->position = {-3.25, 0.5, 12.1};
    EXPECT_EQ(decisionText(makeDecision("hunger", true, workshop, 0.5)), "hunger [-3.25,0.5,12.1]");
}

TEST(LabelTexts, EffectsShowOnlyTheNonZeroInRecordOrder) {
    struct Case { Effects effects; const char* text; };
    // A zero entry is dropped wherever it stands, the rest keep the order they were given in, and
    // a record of zeros gives an empty text. The small 0.001 must still show, so the filter may
    // not work on a rounded value.
    const Case cases[] = {
        {Effects{{"hunger", -0.01}, {"thirst", -0.01}, {"shelter", 0}, {"fatigue", 0.001}},
         "hunger: -0.01 thirst: -0.01 fatigue: 0.001 "},
        {Effects{{"fatigue", 0}, {"hunger", 0}}, ""},
        {Effects{{"wealth", -0.01}, {"social", -0.001}}, "wealth: -0.01 social: -0.001 "},
    };
    for (const auto& c : cases) EXPECT_EQ(effectsText(c.effects), c.text);
}

TEST(NPCDebugLabelTest, EmptyUntilTheFirstTickThenEverySecond) {
    core::ManualClock clock(0);
    core::EventLoop loop(clock);
    testsupport::FreshProcess fresh;
    auto npc = createNPC({.region = "dev", .name = std::string("Gaius")});
    render::Node root;
    {
        // The label sits in an inner scope so that the checks after it can see what its destructor
        // leaves in the scene and in the loop.
        NPCDebugLabel label(npc, root);
        // The name and the captions are there from construction; just the numbers wait for the
        // first tick.
        EXPECT_EQ(label.lines()[0], "Gaius | HP , SAT ");
        EXPECT_EQ(label.lines()[3], "");
        // 999 ms and then 1 ms more pin the first tick to exactly 1000 ms, with no early refresh.
        clock.advance(999);
        loop.runDue();
        EXPECT_EQ(label.lines()[0], "Gaius | HP , SAT ");
        clock.advance(1);
        loop.runDue();
        EXPECT_EQ(label.lines()[0], "Gaius | HP 1.00, SAT 1.00");
        EXPECT_EQ(label.lines()[3], "No decisions.");
        // The health is changed between two ticks and shows up at the next one, at 2000 ms.
        npc->health.current = 0.5;
        clock.advance(1000);
        loop.runDue();
        EXPECT_EQ(label.lines()[0], "Gaius | HP 0.50, SAT 1.00");
        // The four lines hang under one group, the root's single child, which lifts them 1 above
        // the origin. The line positions below are relative to that group, so the name line ends
        // up at height 2.
        EXPECT_EQ(root.children().size(), 1u);
        EXPECT_EQ(root.children()[0]->position, glm::vec3(0, 1, 0));
        // Each line a text of font size 1, scaled, in its colour, drawn over everything.
        struct Line { glm::vec3 position; float scale; std::uint32_t color; };
        const Line expected[4] = {{{0, 1, 0}, 0.25f, 0xffa500}, {{0, 0.5f, 0}, 0.25f, 0xffffff},
                                  {{0, 0.25f, 0}, 0.2f, 0xffffff}, {{0, 0, 0}, 0.2f, 0xffffff}};
        for (std::size_t i = 0; i < 4; ++i) {
            const render::Text& text = label.line(i);
            EXPECT_EQ(text.parent(), root.children()[0].get()) << i;
            EXPECT_EQ(text.position, expected[i].position) << i;
            EXPECT_EQ(text.scale, glm::vec3(expected[i].scale)) << i;
            EXPECT_EQ(text.fontSize(), 1.0f) << i;
            EXPECT_EQ(text.textMaterial().color, render::hexColor(expected[i].color)) << i;
            // With the depth test off, nearer geometry can't hide the text, and with depth writes
            // off the text doesn't hide what is drawn later.
            EXPECT_FALSE(text.textMaterial().depthTest) << i;
            EXPECT_FALSE(text.textMaterial().depthWrite) << i;
            EXPECT_EQ(text.text(), label.lines()[i]) << i;
        }
        EXPECT_GT(label.line(0).geometry->positions.size(), 0u) << "the name line is laid out";
    }
    EXPECT_TRUE(root.children().empty()) << "the label leaves with its unit";
    EXPECT_EQ(loop.activeTimers(), 0u) << "and its timer with it";
}
