#pragma once
// The six planes of a view volume, for culling nodes and chunks that lie wholly outside it.
#include "engine/render/scene/Geometry.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>

namespace render {

class Frustum {
public:
    Frustum() = default;
    // From projection * view: the planes are in world space.
    explicit Frustum(const glm::mat4& viewProjection);
    // The same planes expressed in the local space of a node with world matrix `world`.
    Frustum toLocal(const glm::mat4& world) const;
    bool intersects(const Box3& box) const;
    bool intersects(const Sphere& sphere, const glm::mat4& world) const;
    bool contains(glm::vec3 p) const;
    // Plane i: dot(xyz, p) + w >= 0 inside.
    std::array<glm::vec4, 6> planes{};
};

} // namespace render
