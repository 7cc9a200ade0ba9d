#pragma once
// Decides the scale at which a 3D view draws, as a share of `renderResolution`, from the frames it
// has drawn: frames that keep missing the display period lower it a step at a time; frames that
// would still fit at the next step up, for the record's debounce time, raise it a step. A view whose
// frames fit never moves. No clock of its own: every time comes with the frame.
//
// Misses are judged on the interval between frames (what the player waits for); headroom on the
// loop's busy time, because a paced display shows a fitting frame at the period however little
// it took.
#include "engine/core/FrameTiming.hpp"

namespace game {

// A view's performance record: the scale it starts at, its bounds, and how long frames must keep
// telling the same story before the scale moves (milliseconds).
struct PerformanceRecord {
    double current = 1, min = 0.5, max = 1;
    double debounceMs = 200;
};

class AdaptiveResolution {
public:
    static constexpr double kStep = 0.1;
    // Never below half of the setting, whatever the record allows.
    static constexpr double kLowestScale = 0.5;
    // A frame misses when its interval exceeds the period by more than the pacing's own jitter.
    static constexpr double kMissFactor = 1.2;
    // Headroom: the busy time grown by the next step's pixel count still fits this share of the period.
    static constexpr double kHeadroomShare = 0.8;
    // A lone long frame (a load, a stall) is no trend: lowering needs this many misses in a row too.
    static constexpr int kMissesInARow = 3;

    AdaptiveResolution(const PerformanceRecord& record, bool enabled);

    // Takes one frame's timing; true when the scale changed.
    bool frame(const core::FrameTiming& timing);
    // The frames in between were not this view's (it did not redraw): judge afresh from the next one.
    void rest();

    double scale() const { return scale_; }
    double floor() const { return floor_; }
    double ceiling() const { return ceiling_; }
    bool enabled() const { return enabled_; }

private:
    bool step(double to);

    bool enabled_;
    double floor_, ceiling_, debounceMs_;
    double scale_;
    int misses_ = 0;
    double missSinceMs_ = -1, roomSinceMs_ = -1;
};

// Whether the variable VELLORIAN_ADAPTIVE_RESOLUTION (its value, or null when unset) leaves
// adaptation on: "0", "off" and "false" turn it off, for measurements at a fixed scale.
bool adaptiveResolutionAllowed(const char* value);

} // namespace game
