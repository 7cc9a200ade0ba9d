/*
 * Keeps two states: shown_, which a click flips and reports at once, and desc_.checked, which
 * changes when the owner passes a new value to setChecked and which picks the state text.
 */
#include "src/menu/widgets/CheckboxInput.hpp"

#include "engine/ui/Widgets.hpp"
#include "src/menu/widgets/MenuStyle.hpp"
#include "state/Language.hpp"

namespace game {

void CheckboxInput::setChecked(bool checked) {
    // Compared with the last parameter, not with the box, so an owner that repeats its old value
    // leaves a click standing.
    if (checked == desc_.checked) return;
    desc_.checked = checked;
    shown_ = checked;
}

void CheckboxInput::toggle() {
    shown_ = !shown_;
    if (desc_.onChange) desc_.onChange(shown_);
}

std::string_view CheckboxInput::stateText() const {
    const auto& inputs = state::currentLanguage().settings.inputs;
    return desc_.checked ? inputs.enabled : inputs.disabled;
}

float CheckboxInput::height() { return menu::smallStyle().lineHeight; }

void CheckboxInput::draw(const ui::Rect& r) {
    bool box = shown_;
    const std::string id = "##" + desc_.id;
    if (ui::checkboxRow(id.c_str(), r, &box, stateText(), 8, menu::controlStyle())) toggle();
}

} // namespace game
