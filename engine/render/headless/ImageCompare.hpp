#pragma once
// Whole-image comparison for rendering tests and tools: the largest and the mean difference of two
// images' channels, over all of them or a rectangle, and where the largest one lies. A software
// renderer's rounding moves a value by one here and there; a wrong draw moves many by a lot, so
// tests bound both the maximum and the mean.
#include "engine/render/headless/HeadlessContext.hpp"

#include <optional>
#include <string>

namespace render {

// Pixels [x, x + width) x [y, y + height), y counted from the top like Image::at.
struct ImageRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ImageDifference {
    bool sameSize = true;
    int max = 0;        // largest difference of one channel (0..255)
    double mean = 0;    // mean difference over every channel compared
    int maxX = 0, maxY = 0, maxChannel = 0;  // where `max` was found
    std::string describe() const;
};

// Compares RGBA channels of `a` and `b` over `area` (the whole image when absent; clamped to it).
ImageDifference compareImages(const Image& a, const Image& b, std::optional<ImageRect> area = std::nullopt);

} // namespace render
