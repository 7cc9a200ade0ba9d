/*
 * Each frame is sorted into missed, room to grow, or neither, and each of the first two keeps the
 * time its unbroken run began. A run that lasts the debounce time moves the scale through step(),
 * which clears both runs, so every further step has to earn its own.
 */
#include "src/view/AdaptiveResolution.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace game {

// floor_ is initialised before ceiling_ and both before scale_, as each builds on the last; a
// maximum below the floor is raised to it.
AdaptiveResolution::AdaptiveResolution(const PerformanceRecord& record, bool enabled)
    : enabled_(enabled), floor_(std::max(kLowestScale, record.min)), ceiling_(std::max(floor_, record.max)),
      debounceMs_(std::max(0.0, record.debounceMs)), scale_(std::clamp(record.current, floor_, ceiling_)) {}

void AdaptiveResolution::rest() {
    misses_ = 0;
    missSinceMs_ = roomSinceMs_ = -1;
}

bool AdaptiveResolution::frame(const core::FrameTiming& t) {
    if (!enabled_ || t.periodSeconds <= 0) return false;
    const bool missed = t.deltaSeconds > t.periodSeconds * kMissFactor;
    // Pixels, and so most of a software rasteriser's work, grow with the square of the scale.
    const double next = std::min(ceiling_, scale_ + kStep);
    // From scale 0.5 to 0.6, 8 ms of work is predicted to become 8 x 0.36 / 0.25 = 11.52 ms.
    const double grown = t.busySeconds * (next * next) / (scale_ * scale_);
    const bool room = !missed && scale_ < ceiling_ && grown <= t.periodSeconds * kHeadroomShare;

    if (missed) {
        // The run starts where the first long interval began, so that interval counts towards the
        // debounce.
        if (missSinceMs_ < 0) missSinceMs_ = t.startMs - t.deltaSeconds * 1000;
        ++misses_;
    } else {
        misses_ = 0;
        missSinceMs_ = -1;
    }
    if (room) {
        if (roomSinceMs_ < 0) roomSinceMs_ = t.startMs - t.deltaSeconds * 1000;
    } else {
        roomSinceMs_ = -1;
    }

    if (missed && misses_ >= kMissesInARow && t.startMs - missSinceMs_ >= debounceMs_ && scale_ > floor_)
        return step(std::max(floor_, scale_ - kStep));
    if (room && t.startMs - roomSinceMs_ >= debounceMs_) return step(next);
    return false;
}

bool AdaptiveResolution::step(double to) {
    // Rounded, so that steps down and up meet the same scales whatever the sums drift by.
    to = std::clamp(std::round(to * 100) / 100, floor_, ceiling_);
    rest();
    if (to == scale_) return false;
    scale_ = to;
    return true;
}

bool adaptiveResolutionAllowed(const char* value) {
    if (!value) return true;
    const std::string_view v(value);
    // The match is exact and case-sensitive: "OFF" leaves adaptation on.
    return !(v == "0" || v == "off" || v == "false");
}

} // namespace game
