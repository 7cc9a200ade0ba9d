/*
 * Orbits, pans and zooms the view's default camera around a pivot. Input never touches the camera:
 * drags and wheel turns add to pending angles, a pending pan and a pending zoom factor, and update
 * applies them once per frame. With damping on, angles and pan are spent a fraction at a time over
 * many frames, while zoom is applied whole. A change of the default camera makes attach drop
 * whatever is pending, but the pivot and settings stay. Presses and the wheel are taken from the
 * surface signal, drag motion and releases from the window's.
 */
#include "src/view/controls/RTSControls.hpp"

#include "engine/platform/KeyModifiers.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace game {

RTSControls::RTSControls(SceneView& view, const RTSControlsParams& p) : view_(view) {
    // An absent option leaves the default from Settings in place.
    auto set = [](auto& field, const auto& opt) {
        if (opt) field = *opt;
    };
    set(s_.enableDamping, p.enableDamping);
    set(s_.enablePan, p.enablePan);
    set(s_.enableZoom, p.enableZoom);
    set(s_.enableRotate, p.enableRotate);
    set(s_.zoomToCursor, p.zoomToCursor);
    set(s_.screenSpacePanning, p.screenSpacePanning);
    set(s_.dampingFactor, p.dampingFactor);
    set(s_.zoomSpeed, p.zoomSpeed);
    set(s_.rotateSpeed, p.rotateSpeed);
    set(s_.panSpeed, p.panSpeed);
    set(s_.minPolarAngle, p.minPolarAngle);
    set(s_.maxPolarAngle, p.maxPolarAngle);
    set(s_.minZoom, p.minZoom);
    set(s_.maxZoom, p.maxZoom);
    set(s_.minDistance, p.minDistance);
    set(s_.maxDistance, p.maxDistance);
    set(target_, p.target);
    attach();
    // Recreated for a new default camera: the pending motion does not carry over.
    cameraWatch_ = view_.cameraChanged().connect([this] { attach(); });
    update_ = view_.onUpdate([this](double) { update(); }, UpdateOrder::Controls);
    surface_ = view_.surfaceEvents().connect([this](const SDL_Event& e) { onEvent(e, true); });
    window_ = view_.windowEvents().connect([this](const SDL_Event& e) { onEvent(e, false); });
}

RTSControls::~RTSControls() = default;

void RTSControls::attach() {
    camera_ = view_.cameraPtr();
    dTheta_ = dPhi_ = 0;
    pan_ = glm::dvec3(0.0);
    scale_ = 1;
    drag_ = Drag::None;
    zoomChanged_ = false;
}

void RTSControls::onEvent(const SDL_Event& e, bool fromSurface) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (fromSurface)
            beginDrag(e.button.button, (platform::keyModifiers() & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI)) != 0,
                      {float(e.button.x), float(e.button.y)});
        break;
    case SDL_MOUSEMOTION:
        // A drag follows the pointer anywhere, like a captured pointer.
        if (!fromSurface) dragTo({float(e.motion.x), float(e.motion.y)});
        else cursor_ = {float(e.motion.x), float(e.motion.y)};
        break;
    case SDL_MOUSEBUTTONUP:
        if (!fromSurface) endDrag(e.button.button);
        break;
    case SDL_MOUSEWHEEL:
        if (fromSurface && e.wheel.y != 0) {
            const double steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            // Any number of notches in one event counts as one step.
            wheel(steps > 0 ? 1 : -1, {float(e.wheel.mouseX), float(e.wheel.mouseY)});
        }
        break;
    default:
        break;
    }
}

void RTSControls::beginDrag(int button, bool modifier, glm::vec2 at) {
    Drag d = Drag::None;
    if (button == SDL_BUTTON_LEFT) d = modifier ? Drag::Pan : Drag::Rotate;
    else if (button == SDL_BUTTON_RIGHT) d = modifier ? Drag::Rotate : Drag::Pan;
    else if (button == SDL_BUTTON_MIDDLE) d = Drag::Dolly;
    if ((d == Drag::Rotate && !s_.enableRotate) || (d == Drag::Pan && !s_.enablePan) || (d == Drag::Dolly && !s_.enableZoom))
        d = Drag::None;
    drag_ = d;
    dragButton_ = button;
    last_ = at;
    cursor_ = at;
}

void RTSControls::dragTo(glm::vec2 at) {
    cursor_ = at;
    if (drag_ == Drag::None) return;
    const glm::dvec2 delta = glm::dvec2(at - last_);
    last_ = at;
    const double h = std::max(1, view_.size().y), w = std::max(1, view_.size().x);
    auto* ortho = dynamic_cast<render::OrthographicCamera*>(camera_.get());
    switch (drag_) {
    case Drag::Rotate:
        // Both angles divide by the view height, so a pixel turns equally far in either direction:
        // at 600 pixels and speed 1, 300 pixels are half a turn.
        dTheta_ -= 2 * glm::pi<double>() * s_.rotateSpeed * delta.x / h;
        dPhi_ -= 2 * glm::pi<double>() * s_.rotateSpeed * delta.y / h;
        break;
    case Drag::Pan: {
        if (!ortho) break;
        const glm::mat4 local = camera_->localMatrix();
        const glm::dvec3 xAxis = glm::dvec3(local[0]);
        glm::dvec3 yAxis = glm::dvec3(local[1]);
        // Up cross the camera's right axis is horizontal: with right = (1, 0, 0) it gives (0, 0,
        // -1), so a vertical drag slides over the ground plane.
        if (!s_.screenSpacePanning) yAxis = glm::normalize(glm::cross(glm::dvec3(0, 1, 0), xAxis));
        const double dx = delta.x * s_.panSpeed, dy = delta.y * s_.panSpeed;
        // Converts pixels to world units by the visible extent: with bounds 800 wide, a view 800
        // pixels wide and zoom 80, 80 pixels make 1 unit. The minus sign moves the camera against
        // the drag, so the scene follows the pointer.
        pan_ += -(dx * (ortho->right - ortho->left) / ortho->zoom / w) * xAxis +
                (dy * (ortho->top - ortho->bottom) / ortho->zoom / h) * yAxis;
        break;
    }
    case Drag::Dolly:
        if (delta.y != 0) {
            // Zoom is later divided by scale_, so dragging down zooms out: 100 pixels at speed 2
            // give k = 0.9025, which takes zoom 80 to 72.2.
            const double k = std::pow(0.95, s_.zoomSpeed * std::abs(delta.y) / 100);
            scale_ = delta.y > 0 ? scale_ / k : scale_ * k;
            zoomChanged_ = true;
        }
        break;
    case Drag::None:
        break;
    }
}

void RTSControls::endDrag(int button) {
    if (button == dragButton_) drag_ = Drag::None;
}

void RTSControls::wheel(double steps, glm::vec2 at) {
    if (!s_.enableZoom || steps == 0) return;
    cursor_ = at;
    const double k = std::pow(0.95, s_.zoomSpeed);
    scale_ = steps > 0 ? scale_ * k : scale_ / k;
    zoomChanged_ = true;
}

void RTSControls::update() {
    if (!camera_) return;
    render::Camera& cam = *camera_;
    const double d = s_.dampingFactor;
    const glm::dvec3 offset = glm::dvec3(cam.position) - target_;
    double r = glm::length(offset);
    double theta = std::atan2(offset.x, offset.z);
    double phi = r > 0 ? std::acos(std::clamp(offset.y / r, -1.0, 1.0)) : 0;
    theta += s_.enableDamping ? dTheta_ * d : dTheta_;
    phi += s_.enableDamping ? dPhi_ * d : dPhi_;
    // std::clamp needs a lower bound that is not above the upper one, hence the inner max.
    phi = std::clamp(phi, s_.minPolarAngle, std::max(s_.minPolarAngle, s_.maxPolarAngle));
    // Keeps the view off the exact vertical, where the up direction for lookAt is undefined.
    phi = std::clamp(phi, 1e-6, glm::pi<double>() - 1e-6);
    target_ += s_.enableDamping ? pan_ * d : pan_;
    r = std::clamp(r, s_.minDistance, s_.maxDistance);
    const glm::dvec3 o(r * std::sin(phi) * std::sin(theta), r * std::cos(phi), r * std::sin(phi) * std::cos(theta));
    cam.position = glm::vec3(target_ + o);
    cam.lookAt(glm::vec3(target_));
    if (s_.enableDamping) {
        // Each frame spends the fraction d and keeps the rest, so the whole drag is spent in the
        // end: a pending 1 radian at 0.05 gives 0.05, then 0.0475, and so on.
        dTheta_ *= 1 - d;
        dPhi_ *= 1 - d;
        pan_ *= 1 - d;
    } else {
        dTheta_ = dPhi_ = 0;
        pan_ = glm::dvec3(0.0);
    }
    auto* ortho = dynamic_cast<render::OrthographicCamera*>(&cam);
    if (ortho && zoomChanged_) {
        const double newZoom = std::clamp(ortho->zoom / scale_, s_.minZoom, s_.maxZoom);
        if (s_.zoomToCursor) {
            // Keep the world point under the cursor where it is on screen.
            const glm::vec2 ndc = view_.toNdc(cursor_.x, cursor_.y);
            cam.updateWorldFromRoot();
            ortho->updateProjectionMatrix();
            const glm::dvec3 a(ortho->unproject({ndc, 0}));
            ortho->zoom = newZoom;
            ortho->updateProjectionMatrix();
            const glm::dvec3 b(ortho->unproject({ndc, 0}));
            cam.position += glm::vec3(a - b);
            cam.updateWorldFromRoot();
            // The shift moved the camera sideways, so the pivot is placed again on its view axis
            // at distance r. With the old pivot, the next update's lookAt would turn the camera.
            target_ = glm::dvec3(cam.position) + glm::dvec3(cam.viewDirection()) * r;
        } else {
            ortho->zoom = newZoom;
            ortho->updateProjectionMatrix();
        }
        view_.invalidate();
    }
    // Cleared even for a camera that is not orthographic, so no stale factor is applied later.
    zoomChanged_ = false;
    scale_ = 1;
    cam.updateWorldFromRoot();
}

} // namespace game
