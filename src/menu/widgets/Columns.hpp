#pragma once
// The menu's column of blocks and buttons: 1.5rem between items, padding 16 px at the top and
// right, 64 px at the bottom and left; items span its full width.
#include "engine/ui/Widgets.hpp"

namespace game {

class Columns : public ui::Flow {
public:
    static constexpr float kGap = 24;
    static ui::Edges padding() { return {16, 16, 64, 64}; }

    // Laid out as the next item of `parent`.
    explicit Columns(ui::Flow& parent) : Columns(parent.nested()) {}

private:
    explicit Columns(const ui::Rect& at) : ui::Flow(at.x, at.w, padding(), kGap) {}
};

} // namespace game
