/*
 * Compares two images channel by channel in one pass, tracking the sum and the largest difference
 * with its position, and words the result for a test message. Images of unequal size are not
 * compared at all, so sameSize must be checked before the numbers.
 */
#include "engine/render/headless/ImageCompare.hpp"

#include <algorithm>
#include <cstdlib>

namespace render {

std::string ImageDifference::describe() const {
    if (!sameSize) return "images differ in size";
    static const char* channels = "RGBA";
    return "largest difference " + std::to_string(max) + " (channel " + channels[maxChannel] + " at " +
           std::to_string(maxX) + "," + std::to_string(maxY) + "), mean " + std::to_string(mean);
}

ImageDifference compareImages(const Image& a, const Image& b, std::optional<ImageRect> area) {
    ImageDifference d;
    if (a.width != b.width || a.height != b.height) {
        d.sameSize = false;
        return d;
    }
    const ImageRect r = area.value_or(ImageRect{0, 0, a.width, a.height});
    // Both edges are clamped separately: x = -5 with width 20 covers columns 0 to 14.
    const int x0 = std::clamp(r.x, 0, a.width), x1 = std::clamp(r.x + r.width, 0, a.width);
    const int y0 = std::clamp(r.y, 0, a.height), y1 = std::clamp(r.y + r.height, 0, a.height);
    long long sum = 0, count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c) {
                const int diff = std::abs(a.at(x, y, c) - b.at(x, y, c));
                sum += diff;
                ++count;
                // Strictly greater, so ties keep the first place found, scanning rows from the
                // top.
                if (diff > d.max) {
                    d.max = diff;
                    d.maxX = x;
                    d.maxY = y;
                    d.maxChannel = c;
                }
            }
    d.mean = count > 0 ? double(sum) / double(count) : 0.0;
    return d;
}

} // namespace render
