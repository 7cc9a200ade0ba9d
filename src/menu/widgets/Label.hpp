#pragma once
// A settings block: the title and, when given, the description above the control, 1rem between the
// text and the control. A click on the text acts on the control (`onTextClick`): it toggles a check
// box and puts the focus on a slider or a number field.
#include "engine/ui/Widgets.hpp"

#include <functional>
#include <string_view>

namespace game {

struct LabelDesc {
    std::string_view value;        // the title
    std::string_view description;  // optional
    std::string_view id;           // identifier of the control
    float controlHeight = 0;
    std::function<void(const ui::Rect&)> drawControl;
    std::function<void()> onTextClick;
};

// Draws the block as the next item of `flow`.
void label(ui::Flow& flow, const LabelDesc& desc);

} // namespace game
