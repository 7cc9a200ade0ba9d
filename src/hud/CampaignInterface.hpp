#pragma once
// The interface layers over a campaign's view. Only their bars take pointer input; everywhere
// else the pointer reaches the 3D view.
//
// CampaignInterface (the original campaign): a top bar, WorldUI while the world map is shown
// (Clock, "Main") and RegionUI while a region is open (Clock, the speed button, "World").
// ToolsInterface (the close-up test): a bottom bar without background, ToolsUI: the mode and the
// tools of the mode on the left, Clock and "Main" on the right.
// Each interface brings its own Clock, which stays blank until its first reading 100 ms later and
// then fades in: the interface is made anew whenever the menu goes away, and CampaignInterface's
// bar is made anew when it switches between WorldUI and RegionUI. While the menu is shown the
// interface holds no bar and its clock samples nothing.
#include "engine/core/Signal.hpp"
#include "engine/ui/Layout.hpp"
#include "src/hud/Clock.hpp"
#include "src/hud/ToolbarButton.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace game {

// The tiled marble behind the top bar: a texture the overlay can draw, or none (plain black).
struct BarBackground {
    // Where the owner keeps the image's ImGui texture id once it is loaded (null or null id: none yet).
    void* const* texture = nullptr;
    float imageWidth = 1024, imageHeight = 1024;
};

class CampaignInterface {
public:
    static constexpr float kBarHeight = ToolbarButton::kHeight + 1;  // the 1 px line below

    explicit CampaignInterface(BarBackground background = {});
    void draw(const ui::Rect& window);
    // The bar shown now (for tests): "RegionUI" or "WorldUI".
    static const char* barName();
    // The clock of the bar shown now; null while the menu is shown.
    const Clock* clock() const { return bar_ ? &bar_->clock : nullptr; }

private:
    struct Bar {
        Clock clock;
        ToolbarButton speed{"##speed"}, world{"##world"}, main{"##main"};
    };
    void renew();

    BarBackground background_;
    std::optional<Bar> bar_;
    core::Connection watch_;
};

class ToolsInterface {
public:
    ToolsInterface();
    void draw(const ui::Rect& window);
    // The bar's clock; null while the menu is shown.
    const Clock* clock() const { return bar_ ? &bar_->clock : nullptr; }

private:
    struct Bar {
        Clock clock;
        ToolbarButton mode{"##mode"}, tool{"##tool"}, kind{"##kind"}, main{"##main"};
    };
    void renew();

    std::optional<Bar> bar_;
    core::Connection watch_;
};

} // namespace game
