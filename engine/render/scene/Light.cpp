/*
 * Aims a directional light's shadow camera from its world position at the target node, or at
 * targetPosition without a live one.
 */
#include "engine/render/scene/Light.hpp"

namespace render {

glm::vec3 DirectionalLight::targetWorldPosition() const {
    if (auto t = target.lock()) return t->worldPosition();
    return targetPosition;
}

void DirectionalLight::updateShadowCamera() {
    shadow.camera.position = worldPosition();
    shadow.camera.lookAt(targetWorldPosition());
    shadow.camera.updateMatrixWorld();
}

} // namespace render
