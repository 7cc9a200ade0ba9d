// The campaign bars' rules: the speed ladder and the tools bar's cycles.
#include "src/hud/Toolbar.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace game;

TEST(SpeedLadder, TenClicksFromOneGoRoundTheLadder) {
    double m = 1;
    std::vector<std::string> labels;
    // Each result is fed back in, so the ten clicks check the order of the rungs as well as the
    // wrap from 768 to 1.
    for (int i = 0; i < 10; ++i) {
        m = nextSpeed(m);
        labels.push_back(speedLabel(m));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"x2", "x4", "x8", "x32", "x64", "x128", "x256", "x512", "x768", "x1"}));
}

TEST(SpeedLadder, OffTheLadderGoesToOne) {
    // 16 and 1024 are powers of two but not rungs: the ladder jumps from 8 to 32 and from 512 to
    // 768. A value off the ladder restarts at 1 rather than moving to a near rung, so 1000 does
    // not become 768.
    for (double m : {0.0, 16.0, 1024.0, 3.0, 0.5, 1000.0}) EXPECT_EQ(nextSpeed(m), 1) << m;
    EXPECT_EQ(speedLabel(0.5), "x0.5");
}

TEST(ToolsCycles, EachButtonCyclesAndUnknownValuesRestart) {
    struct Case {
        // A plain function pointer lets one table cover all five cycles, as they share this
        // signature.
        std::string (*next)(std::string_view);
        std::string from, to;
    };
    const Case cases[] = {
        {nextMode, "ENTITY", "TERRAIN"},      {nextMode, "TERRAIN", "PAINT"},       {nextMode, "PAINT", "ENTITY"},
        {nextMode, "", "ENTITY"},             {nextMode, "other", "ENTITY"},        {nextEntityTool, "ADD", "REMOVE"},
        {nextEntityTool, "REMOVE", "ADD"},    {nextEntityTool, "", "ADD"},          {nextEntityKind, "NPC", "RESOURCE"},
        {nextEntityKind, "RESOURCE", "DWELLING"}, {nextEntityKind, "DWELLING", "WORKSHOP"},
        {nextEntityKind, "WORKSHOP", "NPC"},  {nextEntityKind, "", "NPC"},          {nextTerrainTool, "RISE", "LOWER"},
        {nextTerrainTool, "LOWER", "SMOOTH"}, {nextTerrainTool, "SMOOTH", "FLATTEN"},
        {nextTerrainTool, "FLATTEN", "RISE"}, {nextTerrainTool, "", "RISE"},        {nextPaintTool, "PAINT", "ERASE"},
        {nextPaintTool, "ERASE", "PAINT"},    {nextPaintTool, "", "PAINT"},
    };
    // The cycles close on themselves, as in RISE, LOWER, SMOOTH, FLATTEN, RISE, and an empty value
    // enters at the first entry.
    for (const auto& c : cases) EXPECT_EQ(c.next(c.from), c.to) << "after \"" << c.from << "\"";
}

TEST(ToolsCycles, EmptyValuesAreLabelledNone) {
    EXPECT_EQ(toolLabel(""), "(none)");
    EXPECT_EQ(toolLabel("REMOVE"), "REMOVE");
}
