#pragma once
// Adds entities where the player clicks the terrain (the node in CameraFocus.target), of the kind
// chosen in the tools bar. A press, any drag, and a release of the primary button on the view make
// one click, at the release point. A release the view does not get (over a bar, outside the
// window) ends the press without a click, and so does any later press: a press on a bar released
// over the terrain adds nothing. Whenever a target exists the click is consumed (its default
// handling suppressed), also in the terrain and paint modes, which add nothing yet. Draws nothing.
//
// The selection (mode, tools, region) is read from the stores at each click, so a click always
// acts on the current one.
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Node.hpp"
#include "src/entities/Value.hpp"
#include "src/view/SceneView.hpp"
#include "state/Stores.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string>

namespace game {

enum class PlacementAction { Nothing, AddNPC, AddResource, AddDwelling, AddWorkshop, LogRemove };

// What a click on the terrain does for a selection of the tools bar.
PlacementAction placementAction(const state::ToolsState& tools);

// A yaw in [0, 2 pi) and a scale in [0.5, 1), drawn in this order from `draw` (uniform in [0, 1)).
struct PlacementDraws {
    double yaw = 0, scale = 1;
};
PlacementDraws drawPlacement(const std::function<double()>& draw);

// "NPC", "RESOURCE", "DWELLING", "WORKSHOP", or "nothing".
const char* placementName(PlacementAction action);

// Carries out `action` at `hit` for `regionId`: both draws are made whatever the kind (a removal
// or nothing makes none). The factories add the record to its world.
void place(PlacementAction action, const std::string& regionId, glm::vec3 hit, const std::function<double()>& draw);

// Window pixels (from the top-left corner) to normalised device coordinates.
glm::vec2 windowToNdc(glm::vec2 pointer, glm::vec2 windowSize);

struct ClickOutcome {
    bool defaultPrevented = false;      // a target existed
    std::optional<glm::vec3> hit;       // the nearest hit on the target
    PlacementAction action = PlacementAction::Nothing;
};

class EntityPlacementTool {
public:
    explicit EntityPlacementTool(SceneView& view);
    EntityPlacementTool(const EntityPlacementTool&) = delete;
    EntityPlacementTool& operator=(const EntityPlacementTool&) = delete;

    // A click at `pointer` (window pixels) through `camera` in a window of `windowSize`.
    static ClickOutcome click(glm::vec2 pointer, glm::vec2 windowSize, render::Camera& camera);
    // The outcome of the last click on the view (tests and diagnostics).
    const ClickOutcome& lastClick() const { return last_; }

private:
    void onWindowEvent(const SDL_Event& e);
    void onSurfaceEvent(const SDL_Event& e);
    SceneView& view_;
    bool pressed_ = false;        // the button went down on the view and has not come up since
    bool releasedPress_ = false;  // the release being handled ends such a press
    ClickOutcome last_;
    core::Connection window_, surface_;
};

} // namespace game
