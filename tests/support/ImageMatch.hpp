#pragma once
// GoogleTest check that two rendered images match within thresholds on the largest and the mean
// channel difference: EXPECT_TRUE(imagesMatch(actual, expected, {.max = 2, .mean = 0.1})).
#include "engine/render/headless/ImageCompare.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace testsupport {

struct ImageTolerance {
    int max = 1;
    double mean = 0.05;
};

inline ::testing::AssertionResult imagesMatch(const render::Image& actual, const render::Image& expected,
                                              ImageTolerance tolerance = {},
                                              std::optional<render::ImageRect> area = std::nullopt) {
    const render::ImageDifference d = render::compareImages(actual, expected, area);
    if (d.sameSize && d.max <= tolerance.max && d.mean <= tolerance.mean) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << d.describe() << "; allowed largest " << tolerance.max << ", mean "
                                         << tolerance.mean;
}

} // namespace testsupport
