#pragma once
// A one-line number field between its limits. Typing reports the number 128 ms after the last key,
// unclamped (empty or unreadable text is 0); leaving the field clamps the number into the limits,
// shows it and reports it.
#include "engine/core/EventLoop.hpp"
#include "engine/ui/Layout.hpp"

#include <functional>
#include <optional>
#include <string>

namespace game {

struct NumberInputDesc {
    double value = 0;
    std::function<void(double)> onChange;
    std::optional<double> min, max;
    std::string id;
};

class NumberInput {
public:
    static constexpr double kDebounceMs = 128;

    explicit NumberInput(NumberInputDesc desc);

    // The `value` parameter now; the text follows it when it changes and reads differently.
    void setValue(double value);
    // The player changed the text.
    void type(std::string text);
    // The field lost the keyboard focus.
    void blur();
    const std::string& text() const { return text_; }
    bool pending() const { return timer_.active(); }
    // Puts the keyboard focus on the field at the next draw.
    void focus() { focusRequested_ = true; }

    // The number a text reads as: empty or not a number reads as 0.
    static double parse(std::string_view text);

    static float height();
    void draw(const ui::Rect& r);

private:
    NumberInputDesc desc_;
    std::string text_;
    double lastParam_;
    core::Timer timer_;
    bool focusRequested_ = false;
    bool textReplaced_ = false;  // the owner changed the text while the field may be in use
};

} // namespace game
