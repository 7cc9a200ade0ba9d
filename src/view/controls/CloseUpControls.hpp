#pragma once
// Keyboard and mouse controls of the close-up camera: "w a s d" move over the ground, "q e" turn
// about the focus point, "+ -" zoom, "r" restores the starting view; right drag pans and the wheel
// zooms. Every step is per redraw, not per second.
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Camera.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/controls/KeyBindings.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>

namespace game {

struct CloseUpControlsParams {
    double minZoom = 25;
    double maxZoom = 160;
};

class CloseUpControls {
public:
    CloseUpControls(SceneView& view, const CloseUpControlsParams& params = {});
    CloseUpControls(const CloseUpControls&) = delete;
    CloseUpControls& operator=(const CloseUpControls&) = delete;

    // The per-frame step (rotation, movement, keyboard zoom).
    void update();
    // Pointer input, view pixels. wheelDeltaY < 0: away from the user.
    void rightButton(bool down, glm::vec2 at);
    void pointerMove(glm::vec2 at);
    void wheel(double wheelDeltaY);
    void reset();

    const KeyBindings& keys() const { return *keys_; }
    glm::dvec3 velocity() const { return velocity_; }
    double rotationSpeed() const { return rotationSpeed_; }
    bool dragging() const { return isDragging_; }

private:
    void onSurfaceEvent(const SDL_Event& e);
    render::OrthographicCamera* camera() const;
    SceneView& view_;
    CloseUpControlsParams params_;
    std::unique_ptr<KeyBindings> keys_;
    glm::dvec3 velocity_{0.0};
    double rotationSpeed_ = 0;
    glm::vec3 initialPosition_{0.0f}, initialRotation_{0.0f};
    double initialZoom_ = 1;
    bool isDragging_ = false;
    glm::vec2 prevMousePos_{0.0f};
    core::Connection update_, surface_;
};

} // namespace game
