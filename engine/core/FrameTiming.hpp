#pragma once
// What the host knows about the frame it is about to draw, measured on its loop between buffer swaps.
namespace core {

struct FrameTiming {
    double deltaSeconds = 0;   // since the previous frame began: the interval between two pictures
    // Of that interval, the time the loop was not asleep waiting for input or the next frame: the
    // previous frame's drawing and swap, input and timers. Under a paced display this, not the
    // interval, shows how much room a frame leaves.
    double busySeconds = 0;
    double periodSeconds = 0;  // the display's refresh period; 0 when unknown
    double startMs = 0;        // when this frame began, on the loop's clock
};

} // namespace core
