/*
 * Moves, turns and zooms the view's orthographic camera from held keys, a right drag and the
 * wheel. Movement keys are polled: KeyBindings records what is held, and the per-frame step turns
 * that into a turning speed and a velocity that build up and fade over frames. Pointer and wheel
 * events arrive through the surface signal and change the camera at once. The constructor stores
 * the starting pose that reset brings back. Code that changes the camera looks it up anew on each
 * call and does nothing when it is not orthographic.
 */
#include "src/view/controls/CloseUpControls.hpp"

#include "src/view/cameras/CameraFocus.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>

#include <cmath>

namespace game {

namespace {
constexpr double kStep = 0.2;  // movement per frame at full speed
} // namespace

CloseUpControls::CloseUpControls(SceneView& view, const CloseUpControlsParams& params) : view_(view), params_(params) {
    KeyBindingsParams kp;
    for (const char* k : {"w", "a", "s", "d", "q", "e", "+", "-"}) kp.bindings.push_back({k, {}});
    kp.bindings.push_back({"r", [this] { reset(); }});
    keys_ = std::make_unique<KeyBindings>(view_.windowEvents(), std::move(kp));
    if (auto* cam = camera()) {
        initialPosition_ = cam->position;
        initialRotation_ = cam->rotation;
        initialZoom_ = cam->zoom;
        CameraZoom::setZoom(cam->zoom);
    }
    CameraZoom::setMaxZoom(params_.maxZoom);
    CameraZoom::setMinZoom(params_.minZoom);
    update_ = view_.onUpdate([this](double) { update(); });
    surface_ = view_.surfaceEvents().connect([this](const SDL_Event& e) { onSurfaceEvent(e); });
}

render::OrthographicCamera* CloseUpControls::camera() const {
    return dynamic_cast<render::OrthographicCamera*>(&view_.camera());
}

void CloseUpControls::update() {
    render::OrthographicCamera* cam = camera();
    if (!cam) return;
    const glm::vec3 focus(CameraFocus::position());
    const bool q = keys_->held("q"), e = keys_->held("e");

    // q and e build the turn up by 0.001 radians per frame until it reaches about 0.025; with both
    // held, q wins. After release the speed shrinks by a tenth per frame, so from 0.025 it takes
    // about 31 frames to fall under 0.001 and stop.
    const double acceleration = q ? 0.001 : e ? -0.001 : 0;
    if (std::abs(rotationSpeed_) < 0.025) rotationSpeed_ += acceleration;
    if (!q && !e) rotationSpeed_ *= 0.9;
    // The first frame of a press yields 0.001, which just passes. A higher cut-off would zero the
    // speed every frame and the turn could never start.
    if (std::abs(rotationSpeed_) >= 0.001) {
        const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), float(rotationSpeed_), glm::vec3(0, 1, 0));
        cam->position = focus + glm::vec3(turn * glm::vec4(cam->position - focus, 0));
        cam->lookAt(focus);
    } else {
        rotationSpeed_ = 0;
    }

    cam->updateWorldFromRoot();
    glm::dvec3 forward(cam->viewDirection());
    forward.y = 0;
    // Looking straight down leaves no horizontal part; the zero vector then avoids a NaN from
    // normalize, and the movement keys have no effect.
    forward = glm::length(forward) > 0 ? glm::normalize(forward) : glm::dvec3(0);
    glm::dvec3 left = glm::cross(glm::dvec3(0, 1, 0), forward);
    left = glm::length(left) > 0 ? glm::normalize(left) : glm::dvec3(0);
    const bool w = keys_->held("w"), a = keys_->held("a"), s = keys_->held("s"), d = keys_->held("d");
    glm::dvec3 wish(0.0);
    if (w) wish += forward;
    if (s) wish -= forward;
    if (a) wish += left;
    if (d) wish -= left;
    if (glm::length(wish) > 0) wish = glm::normalize(wish);
    // From rest, one held key gives 0.2, cut to 0.18 by the last branch; the next frame reaches
    // 0.38 and is scaled back to 0.2, the steady speed. With no key held, velocity fades by a
    // tenth per frame.
    velocity_ += wish * kStep;
    // A unit vector times 0.2 may come out a rounding error above 0.2; that still counts as 0.2.
    const double speed = glm::length(velocity_);
    if (!w && !a && !s && !d && speed != 0) {
        velocity_ *= 0.9;
    } else if (speed > kStep + 1e-12) {
        velocity_ = velocity_ / speed * kStep;
    } else {
        velocity_ *= 0.9;
    }
    cam->position = glm::vec3(glm::dvec3(cam->position) + velocity_);
    if (glm::length(velocity_) < 0.001) velocity_ = glm::dvec3(0);

    if (keys_->held("+") && cam->zoom < params_.maxZoom) {
        cam->zoom += 0.8;
        cam->updateProjectionMatrix();
    }
    if (keys_->held("-") && cam->zoom > params_.minZoom) {
        cam->zoom -= 0.8;
        cam->updateProjectionMatrix();
    }
    cam->updateWorldFromRoot();
}

void CloseUpControls::onSurfaceEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_RIGHT)
            rightButton(e.type == SDL_MOUSEBUTTONDOWN, {float(e.button.x), float(e.button.y)});
        break;
    case SDL_MOUSEMOTION:
        pointerMove({float(e.motion.x), float(e.motion.y)});
        break;
    case SDL_MOUSEWHEEL: {
        // SDL counts away from the user as positive; the controls take a browser-style delta.
        const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (y != 0) wheel(-double(y));
        break;
    }
    default:
        break;
    }
}

void CloseUpControls::rightButton(bool down, glm::vec2 at) {
    if (down && !isDragging_) {
        isDragging_ = true;
        prevMousePos_ = at;
    } else if (!down) {
        isDragging_ = false;
    }
}

void CloseUpControls::pointerMove(glm::vec2 at) {
    if (!isDragging_) return;
    render::OrthographicCamera* cam = camera();
    if (!cam) return;
    const glm::vec2 delta = at - prevMousePos_;
    prevMousePos_ = at;
    cam->updateWorldFromRoot();
    const glm::mat3 axes(cam->worldMatrix());
    // 0.05 world units per pixel at any zoom: 20 pixels to the right move the camera one unit to
    // its left, so the scene follows the pointer. Window y grows downward, hence the opposite sign
    // for the vertical part.
    cam->position += glm::normalize(axes[0]) * (-0.05f * delta.x) + glm::normalize(axes[1]) * (0.05f * delta.y);
    cam->updateWorldFromRoot();
}

void CloseUpControls::wheel(double deltaY) {
    render::OrthographicCamera* cam = camera();
    if (!cam) return;
    // Only the sign of deltaY counts: each event changes the zoom by 4.8, as much as six frames of
    // a held zoom key.
    if (deltaY < 0 && cam->zoom < params_.maxZoom) cam->zoom += 4.8;
    else if (deltaY > 0 && cam->zoom > params_.minZoom) cam->zoom -= 4.8;
    cam->updateProjectionMatrix();
    CameraZoom::setZoom(cam->zoom);
}

void CloseUpControls::reset() {
    render::OrthographicCamera* cam = camera();
    if (!cam) return;
    cam->position = initialPosition_;
    cam->rotation = initialRotation_;
    cam->zoom = initialZoom_;
    cam->updateProjectionMatrix();
    cam->updateWorldFromRoot();
    // The player's "where am I" answer in the log (and what the end-to-end test reads back).
    spdlog::info("Camera reset to ({:g}, {:g}, {:g}), zoom {:g}", cam->position.x, cam->position.y, cam->position.z,
                 cam->zoom);
}

} // namespace game
