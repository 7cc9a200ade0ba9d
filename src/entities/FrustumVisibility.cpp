/*
 * Tests points in clip space against w instead of dividing by it, so a point with negative w
 * fails: no x lies between -w and w.
 */
#include "src/entities/FrustumVisibility.hpp"

namespace game {

glm::mat4 FrustumVisibility::widenedViewProjection(const render::Camera& camera) {
    glm::mat4 projection = camera.projection();
    projection[0][0] *= kScale;
    projection[1][1] *= kScale;
    return projection * camera.viewMatrix();
}

bool FrustumVisibility::inView(const glm::mat4& widened, glm::vec3 position) {
    const glm::vec4 c = widened * glm::vec4(position, 1);
    return -c.w <= c.x && c.x <= c.w && -c.w <= c.y && c.y <= c.w && -c.w <= c.z && c.z <= c.w;
}

} // namespace game
