#pragma once
// A bounding-volume tree over a triangle geometry for fast ray casts (Embree 3), built once in the
// constructor. Rays are in the geometry's local space.
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace render {

class Geometry;

struct TriangleHit {
    float distance = 0;  // along the ray's (unit) direction
    std::uint32_t triangle = 0;
};

class MeshBvh {
public:
    explicit MeshBvh(const Geometry& geometry);
    ~MeshBvh();
    MeshBvh(const MeshBvh&) = delete;
    MeshBvh& operator=(const MeshBvh&) = delete;

    // Nearest hit at distance in [near, far]; `direction` must be of unit length.
    std::optional<TriangleHit> nearest(glm::vec3 origin, glm::vec3 direction, float near, float far) const;
    // Every hit in [near, far], nearest first.
    std::vector<TriangleHit> all(glm::vec3 origin, glm::vec3 direction, float near, float far) const;

private:
    struct Impl;
    Impl* impl_;
};

} // namespace render
