#pragma once
// The debugging panel in the window's top-left corner, over everything (opacity 0.9): frames per
// second, and on each click milliseconds per frame, then memory use.
#include "engine/ui/Layout.hpp"
#include "src/hud/FrameStats.hpp"

namespace game {

class FrameStatsPanel {
public:
    static constexpr float kWidth = 80, kHeight = 48;

    FrameStats& stats() { return stats_; }
    // Draws the panel as the front layer; a primary click on it cycles the view.
    void draw();

private:
    void drawContent(const ui::Rect& r);
    FrameStats stats_;
};

} // namespace game
