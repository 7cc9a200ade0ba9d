#pragma once

namespace game {

// How a stage's 3D view redraws: every display frame, only when a unit asks, or not at all.
enum class FrameLoop { Always, Demand, Never };

} // namespace game
