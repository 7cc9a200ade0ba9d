/*
 * Puts a directional light with a hemisphere light as its child into the scene and refreshes both
 * brightness and shadow area from a callback on the view's updates. Only the directional light's
 * intensity drifts; the hemisphere light keeps the one set at construction.
 */
#include "src/view/environment/Sun.hpp"

#include "engine/render/scene/Color.hpp"
#include "src/clock/GameClock.hpp"
#include "src/view/environment/SimplexNoise.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
double lerp(double a, double b, double x) { return a + (b - a) * x; }
} // namespace

Sun::Sun(SceneView& view, const SunParams& p) : view_(view), gameTime_(p.gameTime) {
    if (!gameTime_) gameTime_ = [] { return GameClock::time(); };
    light_ = std::make_shared<render::DirectionalLight>();
    light_->position = p.position.value_or(glm::vec3(512, 512, 512));
    light_->castShadow = true;
    light_->color = p.color.value_or(glm::vec3(1.0f));
    light_->shadow.mapWidth = light_->shadow.mapHeight = kShadowMapSize;
    light_->shadow.camera.near = 0;
    light_->shadow.camera.far = 10240;
    light_->shadow.camera.updateProjectionMatrix();
    hemisphere_ = std::make_shared<render::HemisphereLight>();
    hemisphere_->position = {0, 1, 0};
    hemisphere_->color = p.color.value_or(render::hexColor(0xdeecff));
    hemisphere_->groundColor = p.groundColor.value_or(glm::vec3(1.0f));
    hemisphere_->intensity = p.intensity.value_or(1.0f);
    // As a child, the hemisphere light is placed relative to the directional light and leaves the
    // scene with it.
    light_->add(hemisphere_);
    (p.parent ? *p.parent : view_.scene()).add(light_);
    update_ = view_.onUpdate([this](double) {
        // A camera that is not orthographic counts as zoom 1.
        const auto* ortho = dynamic_cast<const render::OrthographicCamera*>(&view_.camera());
        update(gameTime_(), ortho ? ortho->zoom : 1.0);
    });
}

Sun::~Sun() { light_->removeFromParent(); }

// Noise of 0 gives 0.6 and noise of 1 gives 1.24, so the result may exceed 1. Noise of -1 would
// give -0.04, hence the floor at 0.
double Sun::intensityAt(double t) {
    const double n = SimplexNoise::sun().noise(0.01 * t, 0.01 * t) * 0.8;
    return std::max(lerp(0.2, 1.0, 0.5 + n), 0.0);
}

// Zoom 1 gives 510.72, rounded up to 511; zoom 50 gives 448; from 100 on it stays at 384.
double Sun::shadowHalfExtent(double zoom) { return std::ceil(lerp(512, 384, std::min(zoom / 100, 1.0))); }

void Sun::update(double gameTime, double zoom) {
    light_->intensity = float(intensityAt(gameTime));
    // lastZoom_ starts at -1, so a first call with a real zoom sets the bounds; later calls
    // rebuild the projection only after a change.
    if (zoom != lastZoom_) {
        const float g = float(shadowHalfExtent(zoom));
        auto& cam = light_->shadow.camera;
        cam.left = -g;
        cam.right = g;
        cam.top = g;
        cam.bottom = -g;
        cam.updateProjectionMatrix();
        lastZoom_ = zoom;
    }
}

} // namespace game
