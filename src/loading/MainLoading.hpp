#pragma once
// The full-window loading text ("Loading, please wait..." in the current language), shown in place
// of the stages while they are being made.
#include "engine/ui/Layout.hpp"

#include <string_view>

namespace game {

class MainLoading {
public:
    static std::string_view text();
    static void draw(const ui::Rect& window);
};

} // namespace game
