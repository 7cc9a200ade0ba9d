#pragma once
// The Clock widget: the name of the time of day and, while debugging, the hours and minutes.
// It samples the game clock every 100 ms of wall-clock time from the moment it is made (a 100 ms
// timer on the event loop, stopped when it goes away), starts invisible and fades in over 0.5 s
// once it has its first reading, so the initial period is never seen.
//
// Layout: a row with 1rem padding on every side, 0.5rem between items, items centred vertically;
// text in the colour and font of the bar that holds it. The bar asks size() and gives draw() a box.
#include "engine/core/EventLoop.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/Transition.hpp"
#include "src/clock/TimeOfDay.hpp"

#include <imgui.h>

#include <string>
#include <vector>

namespace game {

struct ClockStyle {
    ImFont* font = nullptr;  // null: the current ImGui font
    float fontSize = 16;
    ImVec4 colour{1, 1, 1, 1};
    float padding = 16;  // 1rem
    float gap = 8;       // 0.5rem
};

class Clock {
public:
    explicit Clock(ClockStyle style = {});

    TodKey period() const { return reading_.period; }
    const std::string& hours() const { return reading_.hours; }
    const std::string& minutes() const { return reading_.minutes; }
    // The texts shown, in order: the period's name in the current language, then (while the
    // settings' debug is on) the time, hours ":" minutes, the colon only once there are hours.
    std::vector<std::string> items() const;
    // 0 until the first reading, then easing to 1 over 500 ms.
    float opacity(double nowMs) const { return fade_.value(nowMs); }

    // Natural size with padding.
    ImVec2 size() const;
    void draw(const ui::Rect& box) const;

private:
    void tick();
    float textWidth(const std::string& s) const;
    ImFont* font() const;

    ClockStyle style_;
    ClockReading reading_;  // hours and minutes empty until the first tick
    ui::Transition fade_{0, 500};
    core::Timer timer_;
};

} // namespace game
