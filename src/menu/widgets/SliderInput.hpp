#pragma once
// A slider between `min` and `max` in steps of `step`, with the limits and the shown value above it.
// Moving it shows the value at once and reports it 128 ms after the last movement, so a dragged
// slider writes the store (and moves what follows it, such as the audio volume) only once it rests.
#include "engine/core/EventLoop.hpp"
#include "engine/ui/Layout.hpp"

#include <functional>
#include <string>

namespace game {

struct SliderInputDesc {
    double value = 0;
    std::string suffix;
    std::function<void(double)> onChange;
    double min = 0, max = 100, step = 1;
    std::string id;  // ties the control to its label, e.g. "Settings:musicVolume"
};

class SliderInput {
public:
    static constexpr double kDebounceMs = 128;

    explicit SliderInput(SliderInputDesc desc);

    // The `value` parameter as the owner has it now; the shown value follows it when it changes.
    void setValue(double value);
    // The player moved the slider to `raw`.
    void move(double raw);
    // Moves by whole steps, as the arrow keys do while the slider has the keyboard focus.
    void stepBy(int steps);
    // Gives the slider the keyboard focus (a click on its label): Left and Right then step it, until
    // the player clicks elsewhere.
    void focus() { focused_ = true; }
    bool focused() const { return focused_; }
    double shown() const { return shown_; }
    // "25", "1x", "1.25x": the shown value and the suffix.
    std::string shownText() const;
    bool pending() const { return timer_.active(); }

    // Height of the control at its layout sizes.
    static float height();
    void draw(const ui::Rect& r);

private:
    double snap(double v) const;
    double whole(double v) const;

    SliderInputDesc desc_;
    double shown_;
    double lastParam_;
    core::Timer timer_;
    bool focused_ = false;
};

} // namespace game
