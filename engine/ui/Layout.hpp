#pragma once
// Box arithmetic for the interface's rows and columns, in logical pixels. Pure functions: the
// widgets and screens compute their boxes with these, then draw into them.
#include <span>
#include <vector>

namespace ui {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const Rect&) const = default;
};

struct Edges {
    float top = 0, right = 0, bottom = 0, left = 0;
    static Edges all(float v) { return {v, v, v, v}; }
    static Edges symmetric(float vertical, float horizontal) { return {vertical, horizontal, vertical, horizontal}; }
};

// The box less its padding (never negative).
Rect inset(const Rect& r, const Edges& padding);
// A box of `w` x `h` centred in `outer` (it may overflow `outer` when larger).
Rect centred(const Rect& outer, float w, float h);

// A row whose items start at their natural widths and share the free space equally (every item
// grows by the same amount), `gap` apart. When the natural widths plus the gaps do not fit, the row
// wraps: each line takes as many items as fit (at least one) and lines stack `lineHeight` apart.
std::vector<Rect> growRow(const Rect& row, std::span<const float> naturalWidths, float gap, float lineHeight);

// A column of items of the given heights, `gap` apart, each spanning the column's width.
std::vector<Rect> stackColumn(const Rect& column, std::span<const float> heights, float gap);
// Height of such a column (items plus gaps).
float columnHeight(std::span<const float> heights, float gap);

} // namespace ui
