#pragma once
#include <string_view>

namespace game {

// How a stage's 3D view redraws: every display frame, only when a unit asks, or not at all.
enum class FrameLoop { Always, Demand, Never };

// The mode named "always", "demand" or "never"; an unknown name is logged and gives Always.
FrameLoop parseFrameLoop(std::string_view text);

// The name this enum had in the view before the stages and the view shared one.
using FrameLoopMode = FrameLoop;

} // namespace game
