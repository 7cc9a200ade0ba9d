/*
 * Draws the two bars and turns clicks on their buttons into store changes. Each interface holds
 * its bar in an optional that renew() fills or empties when the watched state changes. A draw
 * measures the items, packs the right-hand ones against the edge, and draws them inside one layer.
 * Clicks that would renew the bar are only noted there and acted on after the layer has ended,
 * because the draw holds a reference into that bar.
 */
#include "src/hud/CampaignInterface.hpp"

#include "engine/ui/Draw.hpp"
#include "src/hud/Toolbar.hpp"
#include "state/Stores.hpp"

#include <imgui.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

constexpr std::uint32_t kLine = 0x1e1e1e;

// Lays out `widths` in a row ending at `right`; returns each item's left edge.
std::vector<float> packRight(const std::vector<float>& widths, float right) {
    std::vector<float> xs(widths.size());
    float x = right;
    // Goes from the last item to the first, so that the last one ends at `right`: widths {100, 50,
    // 60} with right 800 give {590, 690, 740}. The index is tested before it is decremented, so
    // the unsigned count stops at 0 and an empty row is left alone.
    for (std::size_t i = widths.size(); i-- > 0;) {
        x -= widths[i];
        xs[i] = x;
    }
    return xs;
}

// The line is the lowest pixel row of the bar itself, which is why the bars are one pixel taller
// than their buttons.
void bottomLine(ImDrawList* dl, const ui::Rect& bar) {
    ui::roundedBox(dl, {bar.x, bar.bottom() - 1, bar.w, 1}, ui::hex(kLine));
}

// The marble tiles: each tile as wide as the bar, its height in proportion, a tile's centre on
// the bar's centre.
void marble(ImDrawList* dl, const ui::Rect& bar, const BarBackground& bg) {
    ui::roundedBox(dl, bar, ui::hex(0x000000));
    // The black box is already drawn, so the bar stays plain until the owner's texture id is
    // filled in; it is read anew at each draw. The width test also keeps the divisions below from
    // dividing by zero.
    if (!bg.texture || !*bg.texture || bar.w <= 0) return;
    // With a square image and a bar of 1600 x 50, a tile is 1600 x 1600: u runs from 0 to 1 and v
    // from 0.484375 to 0.515625, a thin band across the middle of the image.
    const float tileW = bar.w, tileH = bar.w * bg.imageHeight / bg.imageWidth;
    // The bar's centre is at u = 0.5, v = 0.5 of a tile.
    const float u0 = 0.5f - (bar.w / 2) / tileW, v0 = 0.5f - (bar.h / 2) / tileH;
    dl->AddImage(reinterpret_cast<ImTextureID>(*bg.texture), ui::topLeft(bar), ui::bottomRight(bar), ImVec2(u0, v0),
                 ImVec2(u0 + bar.w / tileW, v0 + bar.h / tileH), ui::packed(ImVec4(1, 1, 1, 1)));
}

} // namespace

CampaignInterface::CampaignInterface(BarBackground background) : background_(background) {
    auto& s = state::stores();
    // The region counts only as open or not, so going straight from one region to another keeps
    // the bar and its clock.
    watch_ = state::watch({&s.menu, &s.region}, [&s] { return std::pair(s.menu->inMainMenu, s.region->regionId.empty()); },
                          [this] { renew(); });
    renew();
}

void CampaignInterface::renew() {
    if (state::stores().menu->inMainMenu) bar_.reset();
    else bar_.emplace();
}

const char* CampaignInterface::barName() {
    return state::stores().region->regionId.empty() ? "WorldUI" : "RegionUI";
}

void CampaignInterface::draw(const ui::Rect& window) {
    auto& s = state::stores();
    if (!bar_) bar_.emplace();
    Bar& b = *bar_;
    bool toWorld = false, toMenu = false;
    const bool region = !s.region->regionId.empty();
    const ui::Rect bar{window.x, window.y, window.w, kBarHeight};
    ui::beginLayer("##campaign-bar", bar, true);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    marble(dl, bar, background_);
    bottomLine(dl, bar);
    const float h = ToolbarButton::kHeight;
    if (region) {
        const std::string speed = speedLabel(s.time->timeMultiplier);
        // The widths are measured at each draw because the texts change. The clock is leftmost, so
        // a change in its width moves only its own left edge, not the buttons.
        const auto xs = packRight({b.clock.size().x, b.speed.width(speed), b.world.width("World")}, bar.right());
        b.clock.draw({xs[0], bar.y, b.clock.size().x, h});
        // The speed is not part of the watched state, so it can be set here while `b` is still in
        // use.
        if (b.speed.draw({xs[1], bar.y, b.speed.width(speed), h}, speed))
            s.time.setTimeMultiplier(nextSpeed(s.time->timeMultiplier));
        toWorld = b.world.draw({xs[2], bar.y, b.world.width("World"), h}, "World");
    } else {
        const auto xs = packRight({b.clock.size().x, b.main.width("Main")}, bar.right());
        b.clock.draw({xs[0], bar.y, b.clock.size().x, h});
        toMenu = b.main.draw({xs[1], bar.y, b.main.width("Main"), h}, "Main");
    }
    ui::endLayer();
    // Outside a batch these replace the bar at once: only once it is no longer in use.
    if (toWorld) s.region.setRegionId("");
    if (toMenu) s.menu.setInMainMenu(true);
}

ToolsInterface::ToolsInterface() {
    auto& s = state::stores();
    // Only the menu is watched: opening or closing a region does not renew this bar.
    watch_ = state::watch({&s.menu}, [&s] { return s.menu->inMainMenu; }, [this] { renew(); });
    renew();
}

void ToolsInterface::renew() {
    if (state::stores().menu->inMainMenu) bar_.reset();
    else bar_.emplace();
}

void ToolsInterface::draw(const ui::Rect& window) {
    auto& s = state::stores();
    if (!bar_) bar_.emplace();
    Bar& b = *bar_;
    const float h = ToolbarButton::kHeight;
    const ui::Rect bar{window.x, window.bottom() - (h + 1), window.w, h + 1};
    ui::beginLayer("##tools-bar", bar, true);
    bottomLine(ImGui::GetWindowDrawList(), bar);
    const auto& tools = s.tools.state();
    const std::string mode = toolLabel(tools.mode);
    float x = bar.x;
    // Draws a button at `x` and moves `x` past it, so the order of the calls is the order on
    // screen and a button that is not called takes no room.
    auto left = [&](ToolbarButton& button, const std::string& label) {
        const float w = button.width(label);
        const bool clicked = button.draw({x, bar.y, w, h}, label);
        x += w;
        return clicked;
    };
    if (left(b.mode, mode)) s.tools.setMode(nextMode(tools.mode));
    // One tool button serves all three modes, with a different label and setter in each; only
    // ENTITY adds the kind button. A mode that matches none of them shows the mode button alone.
    if (tools.mode == "ENTITY") {
        const std::string tool = toolLabel(tools.entity.activeTool), kind = toolLabel(tools.entity.activeEntity);
        if (left(b.tool, tool)) s.tools.setEntityActiveTool(nextEntityTool(tools.entity.activeTool));
        if (left(b.kind, kind)) s.tools.setEntityActiveEntity(nextEntityKind(tools.entity.activeEntity));
    } else if (tools.mode == "TERRAIN") {
        const std::string tool = toolLabel(tools.terrain.activeTool);
        if (left(b.tool, tool)) s.tools.setTerrainActiveTool(nextTerrainTool(tools.terrain.activeTool));
    } else if (tools.mode == "PAINT") {
        const std::string tool = toolLabel(tools.paint.activeTool);
        if (left(b.tool, tool)) s.tools.setPaintActiveTool(nextPaintTool(tools.paint.activeTool));
    }
    const auto xs = packRight({b.clock.size().x, b.main.width("Main")}, bar.right());
    b.clock.draw({xs[0], bar.y, b.clock.size().x, h});
    const bool toMenu = b.main.draw({xs[1], bar.y, b.main.width("Main"), h}, "Main");
    ui::endLayer();
    // Showing the menu resets bar_ and so ends the object behind `b`; nothing may use `b` after
    // this.
    if (toMenu) s.menu.setInMainMenu(true);
}

} // namespace game
