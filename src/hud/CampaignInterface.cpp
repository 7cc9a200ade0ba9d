#include "src/hud/CampaignInterface.hpp"

#include "engine/ui/Draw.hpp"
#include "src/hud/Toolbar.hpp"
#include "state/Stores.hpp"

#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr std::uint32_t kLine = 0x1e1e1e;

// Lays out `widths` in a row ending at `right`; returns each item's left edge.
std::vector<float> packRight(const std::vector<float>& widths, float right) {
    std::vector<float> xs(widths.size());
    float x = right;
    for (std::size_t i = widths.size(); i-- > 0;) {
        x -= widths[i];
        xs[i] = x;
    }
    return xs;
}

void bottomLine(ImDrawList* dl, const ui::Rect& bar) {
    ui::roundedBox(dl, {bar.x, bar.bottom() - 1, bar.w, 1}, ui::hex(kLine));
}

// The marble tiles: each tile as wide as the bar, its height in proportion, a tile's centre on
// the bar's centre.
void marble(ImDrawList* dl, const ui::Rect& bar, const BarBackground& bg) {
    ui::roundedBox(dl, bar, ui::hex(0x000000));
    if (!bg.texture || !*bg.texture || bar.w <= 0) return;
    const float tileW = bar.w, tileH = bar.w * bg.imageHeight / bg.imageWidth;
    // The bar's centre is at u = 0.5, v = 0.5 of a tile.
    const float u0 = 0.5f - (bar.w / 2) / tileW, v0 = 0.5f - (bar.h / 2) / tileH;
    dl->AddImage(reinterpret_cast<ImTextureID>(*bg.texture), ui::topLeft(bar), ui::bottomRight(bar), ImVec2(u0, v0),
                 ImVec2(u0 + bar.w / tileW, v0 + bar.h / tileH), ui::packed(ImVec4(1, 1, 1, 1)));
}

} // namespace

CampaignInterface::CampaignInterface(BarBackground background) : background_(background) {}

const char* CampaignInterface::barName() {
    return state::stores().region->regionId.empty() ? "WorldUI" : "RegionUI";
}

void CampaignInterface::draw(const ui::Rect& window) {
    auto& s = state::stores();
    const bool region = !s.region->regionId.empty();
    const ui::Rect bar{window.x, window.y, window.w, kBarHeight};
    ui::beginLayer("##campaign-bar", bar, true);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    marble(dl, bar, background_);
    bottomLine(dl, bar);
    const float h = ToolbarButton::kHeight;
    if (region) {
        const std::string speed = speedLabel(s.time->timeMultiplier);
        const auto xs = packRight({clock_.size().x, speed_.width(speed), world_.width("World")}, bar.right());
        clock_.draw({xs[0], bar.y, clock_.size().x, h});
        if (speed_.draw({xs[1], bar.y, speed_.width(speed), h}, speed))
            s.time.setTimeMultiplier(nextSpeed(s.time->timeMultiplier));
        if (world_.draw({xs[2], bar.y, world_.width("World"), h}, "World")) s.region.setRegionId("");
    } else {
        const auto xs = packRight({clock_.size().x, main_.width("Main")}, bar.right());
        clock_.draw({xs[0], bar.y, clock_.size().x, h});
        if (main_.draw({xs[1], bar.y, main_.width("Main"), h}, "Main")) s.menu.setInMainMenu(true);
    }
    ui::endLayer();
}

ToolsInterface::ToolsInterface() = default;

void ToolsInterface::draw(const ui::Rect& window) {
    auto& s = state::stores();
    const float h = ToolbarButton::kHeight;
    const ui::Rect bar{window.x, window.bottom() - (h + 1), window.w, h + 1};
    ui::beginLayer("##tools-bar", bar, true);
    bottomLine(ImGui::GetWindowDrawList(), bar);
    const auto& tools = s.tools.state();
    const std::string mode = toolLabel(tools.mode);
    float x = bar.x;
    auto left = [&](ToolbarButton& b, const std::string& label) {
        const float w = b.width(label);
        const bool clicked = b.draw({x, bar.y, w, h}, label);
        x += w;
        return clicked;
    };
    if (left(mode_, mode)) s.tools.setMode(nextMode(tools.mode));
    if (tools.mode == "ENTITY") {
        const std::string tool = toolLabel(tools.entity.activeTool), kind = toolLabel(tools.entity.activeEntity);
        if (left(tool_, tool)) s.tools.setEntityActiveTool(nextEntityTool(tools.entity.activeTool));
        if (left(kind_, kind)) s.tools.setEntityActiveEntity(nextEntityKind(tools.entity.activeEntity));
    } else if (tools.mode == "TERRAIN") {
        const std::string tool = toolLabel(tools.terrain.activeTool);
        if (left(tool_, tool)) s.tools.setTerrainActiveTool(nextTerrainTool(tools.terrain.activeTool));
    } else if (tools.mode == "PAINT") {
        const std::string tool = toolLabel(tools.paint.activeTool);
        if (left(tool_, tool)) s.tools.setPaintActiveTool(nextPaintTool(tools.paint.activeTool));
    }
    const auto xs = packRight({clock_.size().x, main_.width("Main")}, bar.right());
    clock_.draw({xs[0], bar.y, clock_.size().x, h});
    if (main_.draw({xs[1], bar.y, main_.width("Main"), h}, "Main")) s.menu.setInMainMenu(true);
    ui::endLayer();
}

} // namespace game
