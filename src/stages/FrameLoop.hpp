#pragma once
#include <string_view>

namespace game {

// How a stage's 3D view redraws: every display frame, only when a unit asks, or not at all.
enum class FrameLoop { Always, Demand, Never };

constexpr std::string_view frameLoopName(FrameLoop f) {
    return f == FrameLoop::Always ? "always" : f == FrameLoop::Demand ? "demand" : "never";
}

} // namespace game
