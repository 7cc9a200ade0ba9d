/*
 * Builds a small scene with its own sun, camera and controls, stands it in for the view's scene,
 * and turns the cube from the view's update callback.
 */
#include "src/loading/CanvasLoading.hpp"

#include <limits>

namespace game {

namespace {

// The controls are created with panning, rotation and zoom off, so input leaves the camera where
// it starts.
RTSControlsParams loadingControls() {
    RTSControlsParams p;
    p.maxPolarAngle = std::numeric_limits<double>::infinity();
    p.enablePan = false;
    p.enableRotate = false;
    p.enableZoom = false;
    return p;
}

} // namespace

CanvasLoading::CanvasLoading(SceneView& view)
    : view_(view),
      scene_(std::make_shared<render::Scene>()),
      sun_(view, SunParams{.parent = scene_.get()}),
      camera_(view, RTSCameraParams{.position = glm::vec3(10, 10, -10)}),
      controls_(view, loadingControls()) {
    auto material = std::make_shared<render::StandardMaterial>();
    material->color = glm::vec3(1.0f);
    material->roughness = 1;
    material->metalness = 0;
    cube_ = std::make_shared<render::Mesh>(render::makeBox(1, 1, 1), material);
    cube_->name = "loading cube";
    scene_->add(cube_);
    standIn_ = view_.standIn(scene_);
    update_ = view_.onUpdate([this](double) {
        // A fixed step that ignores the elapsed time: 60 redraws a second turn the cube 3.6
        // radians about each axis.
        cube_->rotation.x += kTurn;
        cube_->rotation.y += kTurn;
    });
}

CanvasLoading::~CanvasLoading() = default;

} // namespace game
