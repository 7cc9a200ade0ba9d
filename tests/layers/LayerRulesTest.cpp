/*
 * Feeds small made-up source trees, held in memory, to the include parser and the rule checker.
 * Each tree goes through parseIncludes first, so the line numbers in the expected messages come
 * from real parsing. The checker's results are then formatted and compared, in order, with the
 * start of each expected message. No file is read from disk.
 */
#include "tests/layers/LayerRules.hpp"

#include <gtest/gtest.h>

using namespace layers;

namespace {

SourceFile file(const std::string& path, const std::string& text) { return {path, parseIncludes(text)}; }

TEST(LayerRulesTest, ParsesQuotedAndAngledIncludesWithTheirLines) {
    const auto incs = parseIncludes("// x\n#include \"engine/core/Log.hpp\"\n  #  include <epoxy/gl.h>\n/*\n#include \"src/x.hpp\"\n*/\n");
    ASSERT_EQ(incs.size(), 2u);
    EXPECT_EQ(incs[0].line, 2);
    EXPECT_EQ(incs[0].target, "engine/core/Log.hpp");
    EXPECT_FALSE(incs[0].angled);
    EXPECT_EQ(incs[1].line, 3);
    EXPECT_EQ(incs[1].target, "epoxy/gl.h");
    EXPECT_TRUE(incs[1].angled);
}

// The number of violations must match too, so a case also fails when a rule fires that it does not
// list.
TEST(LayerRulesTest, ReportsEachBrokenRuleAtItsFileAndLine) {
    struct Case {
        const char* what;
        std::vector<SourceFile> files;
        std::vector<std::string> expected;  // formatted violations, prefix match
    };
    // Expected messages follow the checker's order: per-file rules by path, then cycles, then
    // folder loops, whatever order the files are given in. In the src area case, terrains and hud
    // are both rank 2, so that include is refused as one between peers. view (1) including
    // campaigns (4) is refused as upward, while campaigns including view is allowed by rank but
    // closes a folder loop, reported once and last. The text case loops without a file cycle
    // because engine/render/text/ counts as its own unit, while gl/ and scene/ both belong to
    // engine/render/.
    const Case cases[] = {
        {"engine including the game", {file("engine/core/A.cpp", "\n#include \"src/main/App.hpp\"\n")},
         {"engine/core/A.cpp:2: upward include of \"src/main/App.hpp\""}},
        {"engine including state", {file("engine/ui/B.hpp", "#include \"state/Stores.hpp\"\n")},
         {"engine/ui/B.hpp:1: upward include"}},
        {"state including host", {file("state/S.cpp", "#include \"host/app/Main.hpp\"\n")}, {"state/S.cpp:1: upward include"}},
        {"a lower src area including a higher one",
         {file("src/view/V.hpp", "#include \"src/campaigns/CampaignRegistry.hpp\"\n"),
          file("src/terrains/T.cpp", "\n#include \"src/hud/Clock.hpp\"\n"),
          file("src/campaigns/C.cpp", "#include \"src/view/V.hpp\"\n#include \"src/campaigns/original/O.hpp\"\n")},
         {"src/terrains/T.cpp:2: include of \"src/hud/Clock.hpp\" from an area of the same or a lower rank",
          "src/view/V.hpp:1: include of \"src/campaigns/CampaignRegistry.hpp\" from an area of the same or a lower rank",
          "src/campaigns/C.cpp:1: folder loop: src/campaigns/ includes src/view/, which reaches back to src/campaigns/"}},
        {"an src area without a rank", {file("src/x/C.cpp", "#include \"src/view/V.hpp\"\n")},
         {"src/x/C.cpp:1: src area of \"src/x/C.cpp\" has no rank"}},
        {"game including host", {file("src/x/C.cpp", "#include <vector>\n#include \"host/app/H.hpp\"\n")},
         {"src/x/C.cpp:2: upward include"}},
        {"downward includes are fine",
         {file("host/H.cpp", "#include \"src/x/C.hpp\"\n#include \"state/S.hpp\"\n#include \"engine/core/A.hpp\"\n"),
          file("src/x/C.hpp", "#include \"state/S.hpp\"\n"), file("tests/T.cpp", "#include \"host/H.hpp\"\n")},
         {}},
        {"GL outside the two modules", {file("src/x/View.cpp", "#include <epoxy/gl.h>\n"), file("engine/ui/Ui.cpp", "\n\n#include <GL/gl.h>\n")},
         {"engine/ui/Ui.cpp:3: GL header <GL/gl.h>", "src/x/View.cpp:1: GL header <epoxy/gl.h>"}},
        {"GL inside render and platform", {file("engine/render/R.cpp", "#include <epoxy/gl.h>\n"), file("engine/platform/W.cpp", "#include <epoxy/gl.h>\n")},
         {}},
        {"folder loop without a file cycle",
         {file("engine/render/text/T.hpp", "#include \"engine/render/scene/M.hpp\"\n"),
          file("engine/render/gl/P.cpp", "#include \"engine/render/text/T.hpp\"\n"),
          file("engine/render/scene/M.hpp", "#include <vector>\n")},
         {"engine/render/gl/P.cpp:1: folder loop: engine/render/ includes engine/render/text/, which reaches back to engine/render/"}},
        {"gl beneath the renderer", {file("engine/render/gl/G.hpp", "\n#include \"engine/render/Renderer.hpp\"\n")},
         {"engine/render/gl/G.hpp:2: engine/render/gl/ and text/ lie beneath the renderer"}},
        {"include cycle",
         {file("engine/core/A.hpp", "#include \"engine/core/B.hpp\"\n"), file("engine/core/B.hpp", "\n#include \"engine/core/C.hpp\"\n"),
          file("engine/core/C.hpp", "#include \"engine/core/A.hpp\"\n")},
         {"engine/core/C.hpp:1: include cycle: engine/core/A.hpp -> engine/core/B.hpp -> engine/core/C.hpp -> engine/core/A.hpp"}},
    };
    for (const Case& c : cases) {
        const auto found = checkLayers(c.files);
        // Must stop the test on a mismatch, since the loop below indexes `expected` by the
        // position in `found`.
        ASSERT_EQ(found.size(), c.expected.size()) << c.what;
        // rfind with position 0 can only match at the start, so an expected text may leave out the
        // tail of a message but not its path and line.
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(format(found[i]).rfind(c.expected[i], 0), 0u) << c.what << ": " << format(found[i]);
    }
}

} // namespace
