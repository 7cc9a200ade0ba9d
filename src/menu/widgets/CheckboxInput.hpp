#pragma once
// A check box with the state text ("Enabled" / "Disabled" in the current language) 8 px to its
// right. Toggling reports the new state at once.
#include "engine/ui/Layout.hpp"

#include <functional>
#include <string>

namespace game {

struct CheckboxInputDesc {
    bool checked = false;
    std::function<void(bool)> onChange;
    std::string id;
};

class CheckboxInput {
public:
    explicit CheckboxInput(CheckboxInputDesc desc) : desc_(std::move(desc)), shown_(desc_.checked) {}

    // The `checked` parameter now; the shown state follows it when it changes.
    void setChecked(bool checked);
    void toggle();
    bool shown() const { return shown_; }
    // The state text follows the parameter, not the box.
    std::string_view stateText() const;

    static float height();
    void draw(const ui::Rect& r);

private:
    CheckboxInputDesc desc_;
    bool shown_;
};

} // namespace game
