#pragma once
// Cameras: a node with a projection. The view matrix is the inverse of the camera's world matrix.
#include "engine/render/scene/Node.hpp"

#include <glm/vec2.hpp>

namespace render {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
};

class Camera : public Node {
public:
    NodeKind kind() const override { return NodeKind::Camera; }
    const glm::mat4& projection() const { return projection_; }
    glm::mat4 viewMatrix() const;
    // Camera's world -Z.
    glm::vec3 viewDirection() const;
    virtual void updateProjectionMatrix() = 0;
    virtual bool orthographic() const = 0;
    // Normalised device coordinates (x right, y up, -1..1; z = -1 near) to world space.
    glm::vec3 unproject(glm::vec3 ndc) const;
    // The ray through a point of the view given in normalised device coordinates: from the camera
    // plane along the view direction for orthographic cameras, from the eye for perspective ones.
    Ray rayThrough(glm::vec2 ndc) const;

protected:
    bool looksAlongNegativeZ() const override { return true; }
    glm::mat4 projection_{1.0f};
};

struct OrthographicCameraDesc {
    float left = -1, right = 1, top = 1, bottom = -1, near = 0.1f, far = 2000;
    double zoom = 1;
};

class OrthographicCamera final : public Camera {
public:
    explicit OrthographicCamera(const OrthographicCameraDesc& d = {});
    float left, right, top, bottom, near, far;
    double zoom;
    void updateProjectionMatrix() override;
    bool orthographic() const override { return true; }
};

struct PerspectiveCameraDesc {
    float fovDegrees = 50, aspect = 1, near = 0.1f, far = 2000;
};

class PerspectiveCamera final : public Camera {
public:
    explicit PerspectiveCamera(const PerspectiveCameraDesc& d = {});
    float fovDegrees, aspect, near, far;
    void updateProjectionMatrix() override;
    bool orthographic() const override { return false; }
};

} // namespace render
