#pragma once
// Orbit-style mouse controls for the view's default camera (orthographic): left drag orbits the
// pivot, right drag pans in the screen plane, the wheel (or middle drag) zooms toward the cursor,
// with damping. Ctrl, Shift or Meta at the start of a drag swap the left and right buttons. The
// controls' update runs before every other per-frame update of the view. SDL windows have no
// context menu, so there is none to suppress.
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Camera.hpp"
#include "src/view/SceneView.hpp"

#include <glm/vec3.hpp>

#include <limits>
#include <memory>
#include <optional>

namespace game {

struct RTSControlsParams {
    std::optional<bool> enableDamping, enablePan, enableZoom, enableRotate, zoomToCursor, screenSpacePanning;
    std::optional<double> dampingFactor, zoomSpeed, rotateSpeed, panSpeed;
    std::optional<double> minPolarAngle, maxPolarAngle, minZoom, maxZoom, minDistance, maxDistance;
    std::optional<glm::dvec3> target;
};

class RTSControls {
public:
    struct Settings {
        bool enableDamping = true;
        double dampingFactor = 0.05;
        bool enablePan = true;
        bool screenSpacePanning = true;
        bool enableZoom = true;
        bool zoomToCursor = true;
        double zoomSpeed = 2;
        bool enableRotate = true;
        double rotateSpeed = 1;
        double panSpeed = 1;
        double minPolarAngle = 0;
        double maxPolarAngle = 3.14159265358979323846 / 3;
        double minZoom = 50;
        double maxZoom = 160;
        double minDistance = 0;
        double maxDistance = std::numeric_limits<double>::infinity();
    };

    RTSControls(SceneView& view, const RTSControlsParams& params = {});
    ~RTSControls();
    RTSControls(const RTSControls&) = delete;
    RTSControls& operator=(const RTSControls&) = delete;

    const Settings& settings() const { return s_; }
    glm::dvec3 target() const { return target_; }
    // One step of the controls (the view runs it first in every frame).
    void update();
    // Input, in the view's logical pixels (the SDL handlers call these).
    void beginDrag(int button, bool modifier, glm::vec2 at);
    void dragTo(glm::vec2 at);
    void endDrag(int button);
    // steps > 0: wheel away from the user (zoom in); < 0: toward the user.
    void wheel(double steps, glm::vec2 at);

private:
    enum class Drag { None, Rotate, Pan, Dolly };
    void onEvent(const SDL_Event& e, bool fromSurface);
    void attach();

    SceneView& view_;
    Settings s_;
    glm::dvec3 target_{0.0};
    std::shared_ptr<render::Camera> camera_;
    double dTheta_ = 0, dPhi_ = 0, scale_ = 1;
    glm::dvec3 pan_{0.0};
    Drag drag_ = Drag::None;
    int dragButton_ = 0;
    glm::vec2 last_{0.0f};
    glm::vec2 cursor_{0.0f};
    bool zoomChanged_ = false;
    core::Connection update_, surface_, window_, cameraWatch_;
};

} // namespace game
