#include "src/campaigns/closeup/EntityPlacementTool.hpp"

#include "engine/core/Random.hpp"
#include "engine/render/picking/Raycaster.hpp"
#include "src/entities/Factories.hpp"
#include "src/view/cameras/CameraFocus.hpp"

#include <spdlog/spdlog.h>

#include <numbers>
#include <utility>

namespace game {

PlacementAction placementAction(const state::ToolsState& tools) {
    if (tools.mode != "ENTITY") return PlacementAction::Nothing;
    if (tools.entity.activeTool != "ADD") return PlacementAction::LogRemove;
    const std::string& kind = tools.entity.activeEntity;
    if (kind == "NPC") return PlacementAction::AddNPC;
    if (kind == "RESOURCE") return PlacementAction::AddResource;
    if (kind == "DWELLING") return PlacementAction::AddDwelling;
    return PlacementAction::AddWorkshop;
}

PlacementDraws drawPlacement(const std::function<double()>& draw) {
    PlacementDraws d;
    d.yaw = draw() * 2 * std::numbers::pi;
    d.scale = 0.5 + draw() * 0.5;
    return d;
}

const char* placementName(PlacementAction action) {
    switch (action) {
    case PlacementAction::AddNPC: return "NPC";
    case PlacementAction::AddResource: return "RESOURCE";
    case PlacementAction::AddDwelling: return "DWELLING";
    case PlacementAction::AddWorkshop: return "WORKSHOP";
    default: return "nothing";
    }
}

void place(PlacementAction action, const std::string& regionId, glm::vec3 hit, const std::function<double()>& draw) {
    if (action == PlacementAction::Nothing) return;
    if (action == PlacementAction::LogRemove) {
        spdlog::info("remove");
        return;
    }
    const PlacementDraws d = drawPlacement(draw);
    const Vec3 position{hit.x, hit.y, hit.z};
    // A development tool: the log tells where each click put what.
    spdlog::info("Placed {} at ({:.2f}, {:.2f}, {:.2f}) in region \"{}\"", placementName(action), hit.x, hit.y, hit.z, regionId);
    const Vec3 rotation{0, d.yaw, 0};
    switch (action) {
    case PlacementAction::AddNPC: createNPC({.region = regionId, .position = position, .rotation = rotation}); break;
    case PlacementAction::AddResource:
        createResource({.region = regionId, ._position = position, ._rotation = rotation, ._scale = d.scale});
        break;
    case PlacementAction::AddDwelling: createDwelling({.region = regionId, ._position = position, ._rotation = rotation}); break;
    default: createWorkshop({.region = regionId, .position = position, .rotation = rotation}); break;
    }
}

glm::vec2 windowToNdc(glm::vec2 pointer, glm::vec2 windowSize) {
    return {pointer.x / windowSize.x * 2 - 1, -(pointer.y / windowSize.y) * 2 + 1};
}

EntityPlacementTool::EntityPlacementTool(SceneView& view) : view_(view) {
    // The window's events come before the surface's for the same event: every press or release of
    // the button anywhere ends the press followed so far, and the surface then starts a new one
    // only for a press on the view itself.
    window_ = view_.windowEvents().connect([this](const SDL_Event& e) { onWindowEvent(e); });
    surface_ = view_.surfaceEvents().connect([this](const SDL_Event& e) { onSurfaceEvent(e); });
}

void EntityPlacementTool::onWindowEvent(const SDL_Event& e) {
    if (e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEBUTTONUP) return;
    if (e.button.button != SDL_BUTTON_LEFT) return;
    releasedPress_ = e.type == SDL_MOUSEBUTTONUP && pressed_;
    pressed_ = false;
}

void EntityPlacementTool::onSurfaceEvent(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) pressed_ = true;
    if (e.type != SDL_MOUSEBUTTONUP || e.button.button != SDL_BUTTON_LEFT) return;
    // A release makes a click only with the press just before it, seen on the view: a press on a
    // bar, or one whose release the view never saw, adds nothing.
    if (!std::exchange(releasedPress_, false)) return;
    const glm::ivec2 size = view_.size();
    if (size.x <= 0 || size.y <= 0) return;
    last_ = click({float(e.button.x), float(e.button.y)}, glm::vec2(size), view_.camera());
}

ClickOutcome EntityPlacementTool::click(glm::vec2 pointer, glm::vec2 windowSize, render::Camera& camera) {
    ClickOutcome out;
    const auto& target = CameraFocus::target();
    if (!target) return out;
    out.defaultPrevented = true;
    if (!camera.parent()) camera.updateMatrixWorld();
    render::Raycaster caster;
    caster.setFromCamera(windowToNdc(pointer, windowSize), camera);
    target->updateMatrixWorld();
    const auto hit = caster.nearest(*target, true);
    if (!hit) return out;
    out.hit = hit->point;
    const auto& stores = state::stores();
    out.action = placementAction(stores.tools.state());
    place(out.action, stores.region.state().regionId, hit->point, core::random);
    return out;
}

} // namespace game
