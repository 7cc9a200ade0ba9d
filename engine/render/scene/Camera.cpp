/*
 * Derives view matrices, view directions and picking rays from a camera's world matrix and
 * projection. The concrete cameras fill projection_ in their constructors; after a later change to
 * their public fields, updateProjectionMatrix() must run or rays keep following the old
 * projection.
 */
#include "engine/render/scene/Camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace render {

glm::mat4 Camera::viewMatrix() const { return glm::inverse(worldMatrix()); }

glm::vec3 Camera::viewDirection() const { return -glm::normalize(glm::vec3(worldMatrix()[2])); }

glm::vec3 Camera::unproject(glm::vec3 ndc) const {
    const glm::vec4 p = worldMatrix() * glm::inverse(projection_) * glm::vec4(ndc, 1.0f);
    // The inverse projection yields a homogeneous point, so w must be divided out.
    return glm::vec3(p) / p.w;
}

Ray Camera::rayThrough(glm::vec2 ndc) const {
    if (orthographic()) {
        // z = (near + far) / (near - far) in NDC is the camera's own plane (view z = 0), which
        // also covers negative near planes.
        const auto& p = projection_;
        // With near = 1 and far = 3 this is -2: outside -1..1, because the camera's plane lies
        // before the near plane.
        const float zPlane = p[3][2];  // NDC z of view-space z = 0
        return {unproject({ndc, zPlane}), viewDirection()};
    }
    const glm::vec3 eye = worldPosition();
    return {eye, glm::normalize(unproject({ndc, 0.5f}) - eye)};
}

OrthographicCamera::OrthographicCamera(const OrthographicCameraDesc& d)
    : left(d.left), right(d.right), top(d.top), bottom(d.bottom), near(d.near), far(d.far), zoom(d.zoom) {
    updateProjectionMatrix();
}

void OrthographicCamera::updateProjectionMatrix() {
    // Zoom narrows the extents about their centre: -1..1 at zoom 2 becomes -0.5..0.5. It must not
    // be zero.
    const double dx = (right - left) / (2 * zoom), dy = (top - bottom) / (2 * zoom);
    const double cx = (right + left) / 2.0, cy = (top + bottom) / 2.0;
    projection_ = glm::ortho(float(cx - dx), float(cx + dx), float(cy - dy), float(cy + dy), near, far);
}

PerspectiveCamera::PerspectiveCamera(const PerspectiveCameraDesc& d)
    : fovDegrees(d.fovDegrees), aspect(d.aspect), near(d.near), far(d.far) {
    updateProjectionMatrix();
}

void PerspectiveCamera::updateProjectionMatrix() {
    projection_ = glm::perspective(glm::radians(fovDegrees), aspect, near, far);
}

} // namespace render
