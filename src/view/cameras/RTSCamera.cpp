/*
 * Keeps an orthographic camera fitted to the view, publishes the point it looks at, and adds a
 * debug marker or an SMAA chain as the settings ask. The constructor poses the camera, runs one
 * step by hand and then hooks that step to the view's updates; each step refreshes the matrices,
 * casts the central ray and stores the result in CameraFocus, which also supplies the target and
 * the fallback point. Settings changes take a separate path through applySettings, which adds or
 * removes only what differs from the current state.
 */
#include "src/view/cameras/RTSCamera.hpp"

#include "engine/render/passes/SmaaPass.hpp"
#include "engine/render/picking/Raycaster.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "state/Stores.hpp"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace game {

RTSCamera::RTSCamera(SceneView& view, const RTSCameraParams& p) : view_(view) {
    render::OrthographicCameraDesc d;
    d.zoom = p.zoom.value_or(kZoom);
    d.near = p.near.value_or(kNear);
    d.far = p.far.value_or(kFar);
    camera_ = std::make_shared<render::OrthographicCamera>(d);
    if (p.position) camera_->position = *p.position;
    if (p.rotation) {
        camera_->rotation = *p.rotation;
    } else {
        camera_->rotationOrder = render::EulerOrder::YXZ;
        camera_->rotation = {-50 * glm::pi<float>() / 180, -45 * glm::pi<float>() / 180, 0};
    }
    update();  // projection for the current size, so the first frame is right
    defaultCamera_ = view_.setDefaultCamera(camera_);
    update_ = view_.onUpdate([this](double) { update(); });
    auto& settings = state::stores().settings;
    settingsWatch_ = state::watch({&settings}, [&settings] { return std::pair(settings->debug, settings->smaa); },
                                  [this] { applySettings(); });
    applySettings();
}

RTSCamera::~RTSCamera() {
    if (marker_) marker_->removeFromParent();
    // The view was handed a raw pointer to chain_, so it has to let go before the member is
    // destroyed; a chain someone else has installed since is left in place.
    if (view_.postChain() == chain_.get()) view_.setPostChain(nullptr);
}

void RTSCamera::applySettings() {
    const auto& s = state::stores().settings.state();
    if (s.debug && !marker_) {
        auto mat = std::make_shared<render::BasicMaterial>();
        marker_ = std::make_shared<render::Mesh>(render::makeSphere(0.25f, 16, 16), mat);
        marker_->name = "focus marker";
        const glm::dvec3 f = CameraFocus::position();
        marker_->position = glm::vec3(f);
        view_.scene().add(marker_);
    } else if (!s.debug && marker_) {
        marker_->removeFromParent();
        marker_.reset();
    }
    if (s.smaa && !chain_) {
        // SMAA stands in for multisampling here: on the software renderer a multisampled
        // half-float scene buffer and its resolve cost as much as the rest of the frame.
        chain_ = std::make_unique<render::PostChain>(render::PostChainDesc{.samples = 0});
        chain_->add(std::make_unique<render::SmaaPass>());
        view_.setPostChain(chain_.get());
    } else if (!s.smaa && chain_) {
        if (view_.postChain() == chain_.get()) view_.setPostChain(nullptr);
        chain_.reset();
    }
    view_.invalidate();
}

glm::dvec3 RTSCamera::focusPoint(const render::Camera& camera, render::Node* target, glm::dvec3 previous) {
    const render::Ray ray = camera.rayThrough({0, 0});
    if (target) {
        render::Raycaster caster(ray.origin, ray.direction);
        target->updateWorldFromRoot();
        target->updateMatrixWorld();
        if (auto hit = caster.nearest(*target)) return glm::dvec3(hit->point);
        return previous;
    }
    const glm::dvec3 o(ray.origin), dir(ray.direction);
    if (dir.y == 0) return previous;  // parallel to the ground: no crossing
    // Solves o.y + t * dir.y = 0. From o = (0, 10, 0) along (0, -0.5, 0.87), t is 20 and the
    // crossing is (0, 0, 17.4). t may be negative, so a crossing behind the origin counts too.
    const double t = (0 - o.y) / dir.y;
    const glm::dvec3 p = o + dir * t;
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) return previous;
    return p;
}

void RTSCamera::update() {
    const glm::ivec2 size = view_.size();
    // A zero size keeps the last bounds instead of collapsing the projection. projectedFor_ starts
    // at -1, so the first usable size always gets through; 800 x 600 gives -400..400 by -300..300.
    if (size != projectedFor_ && size.x > 0 && size.y > 0) {
        camera_->left = -size.x / 2.0f;
        camera_->right = size.x / 2.0f;
        camera_->top = size.y / 2.0f;
        camera_->bottom = -size.y / 2.0f;
        projectedFor_ = size;
    }
    camera_->updateProjectionMatrix();
    camera_->updateWorldFromRoot();
    CameraFocus::setPosition(focusPoint(*camera_, CameraFocus::target().get(), CameraFocus::position()));
    if (marker_) marker_->position = glm::vec3(CameraFocus::position());
}

} // namespace game
