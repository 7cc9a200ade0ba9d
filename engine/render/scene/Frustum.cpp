#include "engine/render/scene/Frustum.hpp"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

namespace render {

Frustum::Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);  // rows of m as columns
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
}

Frustum Frustum::toLocal(const glm::mat4& world) const {
    Frustum f;
    // A point p of local space is world * p; the plane row vector times world gives the local plane.
    for (std::size_t i = 0; i < 6; ++i) f.planes[i] = planes[i] * world;
    return f;
}

bool Frustum::intersects(const Box3& box) const {
    if (box.empty) return false;
    for (const auto& p : planes) {
        // The box corner farthest along the plane normal.
        const glm::vec3 v(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y,
                          p.z >= 0 ? box.max.z : box.min.z);
        if (glm::dot(glm::vec3(p), v) + p.w < 0) return false;
    }
    return true;
}

bool Frustum::intersects(const Sphere& s, const glm::mat4& world) const {
    if (s.radius < 0) return false;
    const glm::vec3 c = glm::vec3(world * glm::vec4(s.center, 1));
    const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                  glm::length(glm::vec3(world[2]))});
    const float r = s.radius * scale;
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::contains(glm::vec3 q) const {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), q) + p.w < 0) return false;
    return true;
}

} // namespace render
