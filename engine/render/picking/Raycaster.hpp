#pragma once
// Ray casts against meshes: through a point of a camera's view or along any ray. Meshes with many
// triangles are tested through their geometry's bounding-volume tree (built on the first cast),
// small ones (and big ones whose tree cannot be built) triangle by triangle. Only visible meshes are hit.
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Mesh.hpp"

#include <limits>
#include <functional>
#include <optional>
#include <vector>

namespace render {

struct RayHit {
    float distance = 0;
    glm::vec3 point{0.0f};  // world space
    Mesh* mesh = nullptr;
    std::uint32_t triangle = 0;
};

class Raycaster {
public:
    // Meshes with at least this many triangles build a bounding-volume tree on their first cast; a
    // geometry that already has one (a terrain builds it up front) is always cast through it.
    static constexpr std::size_t kBvhTriangles = 2048;

    Raycaster() = default;
    Raycaster(glm::vec3 origin, glm::vec3 direction);
    void setFromCamera(glm::vec2 ndc, const Camera& camera);
    const Ray& ray() const { return ray_; }

    // Hits on `node` (and its descendants when `recursive`), in front of the ray's origin, nearest first.
    std::vector<RayHit> intersect(Node& node, bool recursive = true) const;
    // Only the nearest hit, which big meshes answer faster than the full list.
    std::optional<RayHit> nearest(Node& node, bool recursive = true) const;

    float near = 0;
    float far = std::numeric_limits<float>::infinity();

private:
    // Hands each hit to `sink`: the full list collects them, the nearest keeps one without
    // allocating (the focus ray is cast every frame and should cost the tree's time alone).
    void intersectMesh(Mesh& mesh, bool firstOnly, const std::function<void(const RayHit&)>& sink) const;
    Ray ray_;
};

// Ray-triangle test (both faces); the distance along the ray when it hits.
std::optional<float> intersectTriangle(const Ray& ray, glm::vec3 a, glm::vec3 b, glm::vec3 c);

} // namespace render
