/*
 * Computes boxes from an outer box and item sizes, keeping no state between calls. growRow breaks
 * items into lines and then widens them; stackColumn places items downwards, and columnHeight
 * gives the total for the same heights and gap.
 */
#include "engine/ui/Layout.hpp"

#include <algorithm>

namespace ui {

Rect inset(const Rect& r, const Edges& p) {
    return {r.x + p.left, r.y + p.top, std::max(0.0f, r.w - p.left - p.right), std::max(0.0f, r.h - p.top - p.bottom)};
}

Rect centred(const Rect& outer, float w, float h) {
    return {outer.x + (outer.w - w) / 2, outer.y + (outer.h - h) / 2, w, h};
}

std::vector<Rect> growRow(const Rect& row, std::span<const float> widths, float gap, float lineHeight) {
    std::vector<Rect> out;
    out.reserve(widths.size());
    std::size_t first = 0;
    float y = row.y;
    while (first < widths.size()) {
        // Take items for this line while they fit.
        std::size_t last = first;
        float used = widths[first];
        // With widths 100, 100, 100, a gap of 10 and a row of 250, two items use 210 and a third
        // would need 320, so it wraps.
        while (last + 1 < widths.size() && used + gap + widths[last + 1] <= row.w) {
            ++last;
            used += gap + widths[last];
        }
        const auto count = static_cast<float>(last - first + 1);
        // Those two grow by 20 each. An item wider than the row keeps its width and overflows.
        const float grow = std::max(0.0f, (row.w - used) / count);
        float x = row.x;
        for (std::size_t i = first; i <= last; ++i) {
            out.push_back({x, y, widths[i] + grow, lineHeight});
            x += widths[i] + grow + gap;
        }
        y += lineHeight;
        first = last + 1;
    }
    return out;
}

std::vector<Rect> stackColumn(const Rect& column, std::span<const float> heights, float gap) {
    std::vector<Rect> out;
    out.reserve(heights.size());
    float y = column.y;
    for (float h : heights) {
        out.push_back({column.x, y, column.w, h});
        y += h + gap;
    }
    return out;
}

float columnHeight(std::span<const float> heights, float gap) {
    float h = 0;
    for (float v : heights) h += v;
    // The size is unsigned, so an empty list must not reach the subtraction.
    if (!heights.empty()) h += gap * static_cast<float>(heights.size() - 1);
    return h;
}

} // namespace ui
