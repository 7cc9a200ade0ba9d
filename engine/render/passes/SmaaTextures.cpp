/*
 * Builds the two SMAA lookup tables in memory along two independent paths that share no state.
 * searchTexture decodes each texel's column and row into edge flags and stores a step of 0, 1 or 2
 * pixels. areaTexture runs through 16 edge patterns and squared distances and asks orthogonalArea
 * for the coverage; that models the edge as one or two straight segments, measures them with
 * segmentArea and passes U shapes through smooth.
 */
#include "engine/render/passes/SmaaTextures.hpp"

#include <glm/common.hpp>
#include <glm/exponential.hpp>

#include <array>
#include <cmath>
#include <optional>

namespace render::smaa {

namespace {

// Four edge flags e0 e1 / e2 e3 as mixed by the bilinear fetch of the search; x / 32 is the mix.
std::optional<std::array<int, 4>> decodeFlags(int x) {
    // The weights 1, 3, 7 and 21 give 16 different sums, so a match is unique: 24 can only be e[1]
    // and e[3]. A value such as 2 has no match.
    for (int bits = 0; bits < 16; ++bits) {
        const std::array<int, 4> e = {bits & 1, (bits >> 1) & 1, (bits >> 2) & 1, (bits >> 3) & 1};
        if (e[0] + 3 * e[1] + 7 * e[2] + 21 * e[3] == x) return e;
    }
    return std::nullopt;
}

// top[3] allows the first step; the second also needs top[2], with left[1] and left[3] both clear.
int deltaLeft(const std::array<int, 4>& left, const std::array<int, 4>& top) {
    int d = 0;
    if (top[3] == 1) d = 1;
    if (d == 1 && top[2] == 1 && left[1] != 1 && left[3] != 1) d = 2;
    return d;
}

// Stricter than deltaLeft: left[1] or left[3] already blocks the first step, and left[0] or
// left[2] blocks the second.
int deltaRight(const std::array<int, 4>& left, const std::array<int, 4>& top) {
    int d = 0;
    if (top[3] == 1 && left[1] != 1 && left[3] != 1) d = 1;
    if (d == 1 && top[2] == 1 && left[0] != 1 && left[2] != 1) d = 2;
    return d;
}

// Area of the pixel column [left, left + 1] under the segment p1 -> p2, split into its two sides.
glm::vec2 segmentArea(glm::vec2 p1, glm::vec2 p2, float left) {
    const float slope = (p2.y - p1.y) / (p2.x - p1.x);
    const float y1 = p1.y + slope * (left - p1.x);
    const float y2 = p1.y + slope * (left + 1 - p1.x);
    // One side of the column within the segment is enough, so a half segment ending at x = 0.5
    // still counts for column 0.
    const bool inside = (left >= p1.x && left < p2.x) || (left + 1 > p1.x && left + 1 <= p2.x);
    if (!inside) return {0, 0};
    // Without a sign change the shape is a trapezoid of width 1, whose area is its mean height.
    // Past this test the segment cannot be flat, so the division for xc is sound.
    if ((y1 < 0) == (y2 < 0) || std::abs(y1) < 1e-4f || std::abs(y2) < 1e-4f) {
        const float a = (y1 + y2) / 2;
        return a < 0 ? glm::vec2(std::abs(a), 0) : glm::vec2(0, std::abs(a));
    }
    const float xc = p1.x - p1.y * (p2.x - p1.x) / (p2.y - p1.y);
    const float f = xc - std::floor(xc);
    // Two triangles meet at xc, and one beyond the segment's end is dropped. For (0, -0.5) to
    // (0.5, 0) in column 0, xc and f are 0.5, a1 is -0.125 and a2 is 0, giving (0.125, 0):
    // negative area goes to x, positive to y.
    const float a1 = xc > p1.x ? y1 * f / 2 : 0;
    const float a2 = xc < p2.x ? y2 * (1 - f) / 2 : 0;
    const float a = std::abs(a1) > std::abs(a2) ? a1 : -a2;
    return a < 0 ? glm::vec2(std::abs(a1), std::abs(a2)) : glm::vec2(std::abs(a2), std::abs(a1));
}

// U-shaped patterns look better with their partial areas softened on short edges.
glm::vec2 smooth(glm::vec2 a1, glm::vec2 a2, float d) {
    // At d = 1 an area of 0.125 grows to about 0.246; from d = 32 on it is unchanged.
    const float k = glm::clamp(d / 32.0f, 0.0f, 1.0f);
    auto s = [&](glm::vec2 a) {
        return glm::mix(glm::sqrt(2.0f * a) / 2.0f, a, k);
    };
    return s(a1) + s(a2);
}

} // namespace

// Pattern bits 1 and 4 put the left end at o2 or o1, bits 2 and 8 do the same for the right end.
// An end with both bits or neither has no height of its own.
glm::vec2 orthogonalArea(int pattern, float left, float right, float offset) {
    const float d = left + right + 1;
    const float o1 = 0.5f + offset, o2 = offset - 0.5f;
    const glm::vec2 m(d / 2, 0);
    switch (pattern) {
    case 0: case 5: case 10: case 15: return {0, 0};
    case 1: return left <= right ? segmentArea({0, o2}, m, left) : glm::vec2(0);
    case 2: return left >= right ? segmentArea(m, {d, o2}, left) : glm::vec2(0);
    case 3: return smooth(segmentArea({0, o2}, m, left), segmentArea(m, {d, o2}, left), d);
    case 4: return left <= right ? segmentArea({0, o1}, m, left) : glm::vec2(0);
    case 6: {
        glm::vec2 a = segmentArea({0, o1}, {d, o2}, left);
        if (offset != 0) a = (a + segmentArea({0, o1}, m, left) + segmentArea(m, {d, o2}, left)) / 2.0f;
        return a;
    }
    case 7: case 14: return segmentArea({0, o1}, {d, o2}, left);
    case 8: return left >= right ? segmentArea(m, {d, o1}, left) : glm::vec2(0);
    case 9: {
        glm::vec2 a = segmentArea({0, o2}, {d, o1}, left);
        if (offset != 0) a = (a + segmentArea({0, o2}, m, left) + segmentArea(m, {d, o1}, left)) / 2.0f;
        return a;
    }
    case 11: case 13: return segmentArea({0, o2}, {d, o1}, left);
    case 12: return smooth(segmentArea({0, o1}, m, left), segmentArea(m, {d, o1}, left), d);
    default: return {0, 0};
    }
}

std::vector<std::uint8_t> searchTexture() {
    std::vector<std::uint8_t> out(std::size_t(kSearchWidth * kSearchHeight), 0);
    for (int r = 0; r < kSearchHeight; ++r) {
        // Rows run from y = 32 down to 17. Those that decode to no flags, such as the last four
        // (20 to 17), stay zero.
        const int y = 32 - r;
        const auto top = decodeFlags(y);
        if (!top) continue;
        for (int col = 0; col < kSearchWidth; ++col) {
            const bool rightHalf = col >= 33;
            const auto left = decodeFlags(rightHalf ? col - 33 : col);
            if (!left) continue;
            const int d = rightHalf ? deltaRight(*left, *top) : deltaLeft(*left, *top);
            // Steps are stored as 0, 127 or 254, which fits a byte.
            out[std::size_t(r * kSearchWidth + col)] = std::uint8_t(127 * d);
        }
    }
    return out;
}

std::vector<std::uint8_t> areaTexture() {
    std::vector<std::uint8_t> out(std::size_t(kAreaWidth * kAreaHeight * 2), 0);
    // Cell of each pattern as column and row: the left-end bits choose the column (1 adds 3, 4
    // adds 1), the right-end bits the row (2 adds 3, 8 adds 1).
    static constexpr int cells[16][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}, {1, 0}, {4, 0}, {1, 3}, {4, 3},
                                         {0, 1}, {3, 1}, {0, 4}, {3, 4}, {1, 1}, {4, 1}, {1, 4}, {4, 4}};
    for (int pattern = 0; pattern < 16; ++pattern) {
        for (int v = 0; v < 16; ++v) {
            for (int u = 0; u < 16; ++u) {
                // Squaring lets 16 texels span distances 0 to 225, so a reader must index by the
                // square root of the distance.
                const glm::vec2 a = orthogonalArea(pattern, float(u * u), float(v * v), 0.0f);
                const int x = cells[pattern][0] * 16 + u, y = cells[pattern][1] * 16 + v;
                const std::size_t i = std::size_t(y * kAreaWidth + x) * 2;
                out[i] = std::uint8_t(std::floor(255.0f * glm::clamp(a.x, 0.0f, 1.0f)));
                out[i + 1] = std::uint8_t(std::floor(255.0f * glm::clamp(a.y, 0.0f, 1.0f)));
            }
        }
    }
    return out;
}

} // namespace render::smaa
