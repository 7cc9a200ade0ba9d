/*
 * Checks the box arithmetic of the interface: rows that grow and wrap, insets, centring and
 * columns. The expected numbers are worked out by hand.
 */
#include "engine/ui/Layout.hpp"

#include <gtest/gtest.h>

using ui::Rect;

TEST(Layout, GrowRowSharesTheFreeSpaceEqually) {
    const float widths[] = {100, 200, 100};
    const auto boxes = ui::growRow({0, 10, 1000, 50}, widths, 0, 40);
    ASSERT_EQ(boxes.size(), 3u);
    // 600 px free, 200 each: every item grows by the same amount, not to the same width.
    EXPECT_EQ(boxes[0], (Rect{0, 10, 300, 40}));
    EXPECT_EQ(boxes[1], (Rect{300, 10, 400, 40}));
    EXPECT_EQ(boxes[2], (Rect{700, 10, 300, 40}));
}

TEST(Layout, GrowRowWrapsWhatDoesNotFit) {
    const float widths[] = {300, 300, 300};
    const auto boxes = ui::growRow({0, 0, 700, 100}, widths, 10, 40);
    ASSERT_EQ(boxes.size(), 3u);
    // Two items and the gap take 610 of 700 px; the 90 left give 45 to each, and the second starts
    // at 345 + 10.
    EXPECT_EQ(boxes[0], (Rect{0, 0, 345, 40}));
    EXPECT_EQ(boxes[1], (Rect{355, 0, 345, 40}));
    // Alone on its row, the third item takes the full width. The gap of 10 is not added between
    // rows.
    EXPECT_EQ(boxes[2], (Rect{0, 40, 700, 40}));
    const float wide[] = {900};
    EXPECT_EQ(ui::growRow({0, 0, 700, 100}, wide, 0, 40)[0].w, 900) << "a single item wider than the row keeps its width";
}

TEST(Layout, InsetCentreAndColumns) {
    EXPECT_EQ(ui::inset({0, 0, 100, 100}, {16, 16, 64, 64}), (Rect{64, 16, 20, 20}));
    // Edges larger than the box stop the size at 0 instead of making it negative.
    EXPECT_EQ(ui::inset({0, 0, 10, 10}, ui::Edges::all(32)), (Rect{32, 32, 0, 0}));
    EXPECT_EQ(ui::centred({0, 0, 1000, 500}, 768, 300), (Rect{116, 100, 768, 300}));
    const float heights[] = {96, 64, 48};
    const auto col = ui::stackColumn({10, 20, 300, 0}, heights, 16);
    EXPECT_EQ(col[2], (Rect{10, 20 + 96 + 16 + 64 + 16, 300, 48}));
    // Three items have two gaps, none after the last.
    EXPECT_EQ(ui::columnHeight(heights, 16), 96 + 64 + 48 + 32);
}
