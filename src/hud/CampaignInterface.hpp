#pragma once
// The interface layers over a campaign's view. Only their bars take pointer input; everywhere
// else the pointer reaches the 3D view.
//
// CampaignInterface (the original campaign): a top bar, WorldUI while the world map is shown
// (Clock, "Main") and RegionUI while a region is open (Clock, the speed button, "World").
// ToolsInterface (the close-up test): a bottom bar without background, ToolsUI: the mode and the
// tools of the mode on the left, Clock and "Main" on the right.
// Each interface brings its own Clock, which fades in once it has its first reading.
#include "engine/ui/Layout.hpp"
#include "src/hud/Clock.hpp"
#include "src/hud/ToolbarButton.hpp"

#include <functional>
#include <memory>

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

private:
    BarBackground background_;
    Clock clock_;
    ToolbarButton speed_{"##speed"}, world_{"##world"}, main_{"##main"};
};

class ToolsInterface {
public:
    ToolsInterface();
    void draw(const ui::Rect& window);

private:
    Clock clock_;
    ToolbarButton mode_{"##mode"}, tool_{"##tool"}, kind_{"##kind"}, main_{"##main"};
};

} // namespace game
