#pragma once
// The loading scene: a white cube that turns in front of a fixed strategy camera, lit by the
// environment sun. It stands in a view while what a scene needs is still loading: the view draws
// this scene of its own instead of its own scene, so what a campaign adds meanwhile (its sun, say)
// neither shows nor lights the cube.
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/RTSControls.hpp"
#include "src/view/environment/Sun.hpp"

#include <memory>

namespace game {

class CanvasLoading {
public:
    // Turn per redraw about x and about y, in radians.
    static constexpr float kTurn = 0.06f;

    explicit CanvasLoading(SceneView& view);
    ~CanvasLoading();
    CanvasLoading(const CanvasLoading&) = delete;
    CanvasLoading& operator=(const CanvasLoading&) = delete;

    const render::Mesh& cube() const { return *cube_; }

private:
    SceneView& view_;
    std::shared_ptr<render::Scene> scene_;
    Sun sun_;
    RTSCamera camera_;
    RTSControls controls_;
    std::shared_ptr<render::Mesh> cube_;
    core::Connection update_;
    core::Connection standIn_;
};

} // namespace game
