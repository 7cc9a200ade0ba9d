#pragma once
// The orthographic strategy camera of every scene. While it exists it is the view's default
// camera. Each frame it casts the view's central ray against CameraFocus's target (or the ground
// plane y = 0 when there is none) and publishes the focus point. While the settings store's `debug`
// is on it shows a marker at the focus point; while `smaa` is on it installs the SMAA chain.
#include "engine/core/Signal.hpp"
#include "engine/render/passes/PostChain.hpp"
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/view/SceneView.hpp"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>

namespace game {

struct RTSCameraParams {
    std::optional<glm::vec3> position;
    std::optional<glm::vec3> rotation;  // given: x-y-z order; absent: yaw -45°, pitch -50° in YXZ order
    std::optional<double> zoom;
    std::optional<float> near, far;
};

class RTSCamera {
public:
    static constexpr double kZoom = 80;
    static constexpr float kNear = -10240, kFar = 10240;

    RTSCamera(SceneView& view, const RTSCameraParams& params = {});
    ~RTSCamera();
    RTSCamera(const RTSCamera&) = delete;
    RTSCamera& operator=(const RTSCamera&) = delete;

    render::OrthographicCamera& camera() { return *camera_; }
    const std::shared_ptr<render::OrthographicCamera>& cameraPtr() const { return camera_; }
    // The per-frame step: projection for the view's size, then the focus point.
    void update();
    bool hasDebugMarker() const { return marker_ != nullptr; }
    const render::Mesh* debugMarker() const { return marker_.get(); }
    bool hasSmaa() const { return chain_ != nullptr; }

    // Where the central ray of `camera` meets `target` (nearest hit in front) or, without a
    // target, the plane y = 0. Keeps `previous` when the ray misses the target or runs parallel
    // to the ground.
    static glm::dvec3 focusPoint(const render::Camera& camera, render::Node* target, glm::dvec3 previous);

private:
    void applySettings();
    SceneView& view_;
    std::shared_ptr<render::OrthographicCamera> camera_;
    core::Connection defaultCamera_, update_, settingsWatch_;
    std::shared_ptr<render::Mesh> marker_;
    std::unique_ptr<render::PostChain> chain_;
    glm::ivec2 projectedFor_{-1, -1};
};

} // namespace game
