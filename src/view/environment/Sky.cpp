/*
 * Fills a sky material from the given parameters or the defaults and hangs it on a box mesh, which
 * stays in the view's scene for as long as the Sky object lives.
 */
#include "src/view/environment/Sky.hpp"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace game {

// The horizontal part has length 1 whatever the height, so the result is not normalised. The
// defaults 0.6 and 0.1 give about (-0.81, 0.31, -0.59).
glm::vec3 Sky::sunDirection(float inclination, float azimuth) {
    const float pi = glm::pi<float>();
    return {std::cos(2 * pi * (azimuth - 0.5f)), std::sin(pi * (inclination - 0.5f)), std::sin(2 * pi * (azimuth - 0.5f))};
}

Sky::Sky(SceneView& view, const SkyParams& p) {
    material_ = std::make_shared<render::SkyMaterial>();
    material_->turbidity = p.turbidity.value_or(kTurbidity);
    material_->rayleigh = p.rayleigh.value_or(kRayleigh);
    material_->mieCoefficient = p.mieCoefficient.value_or(kMieCoefficient);
    material_->mieDirectionalG = p.mieDirectionalG.value_or(kMieDirectionalG);
    // An explicit sunPosition wins; inclination and azimuth are then ignored.
    material_->sunPosition =
        p.sunPosition.value_or(sunDirection(p.inclination.value_or(kInclination), p.azimuth.value_or(kAzimuth)));
    const float side = p.distance.value_or(kDistance);
    mesh_ = std::make_shared<render::Mesh>(render::makeBox(side, side, side), material_);
    mesh_->name = "sky";
    mesh_->frustumCulled = false;
    mesh_->renderOrder = -1000;  // behind everything anyway; drawn first so nothing is overdrawn twice
    view.scene().add(mesh_);
}

Sky::~Sky() { mesh_->removeFromParent(); }

} // namespace game
