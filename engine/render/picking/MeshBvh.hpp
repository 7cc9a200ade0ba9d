#pragma once
// A bounding-volume tree over a triangle geometry for fast ray casts (Embree 3), built once in the
// constructor. Rays are in the geometry's local space. A tree that cannot be built (no Embree
// device, out of memory, over the memory limit) is logged and left invalid: callers then test
// triangle by triangle.
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace render {

class Geometry;

struct TriangleHit {
    float distance = 0;  // along the ray's (unit) direction
    std::uint32_t triangle = 0;
};

struct MeshBvhDesc {
    // The most memory the build may take, in bytes; 0: no limit.
    std::size_t memoryLimit = 0;
    // Read the geometry's own position and index arrays instead of copying them into the tree
    // (tens of MB for a big terrain). Only for an owner that keeps the arrays unchanged and alive
    // for the tree's whole life, as Geometry does for the tree it holds. Taken only when the
    // positions are padded (Geometry::hasRayTreePadding) and indexed; otherwise the tree copies.
    bool shareGeometry = false;
};

class MeshBvh {
public:
    explicit MeshBvh(const Geometry& geometry, const MeshBvhDesc& desc = {});
    ~MeshBvh();
    MeshBvh(const MeshBvh&) = delete;
    MeshBvh& operator=(const MeshBvh&) = delete;

    // False when the tree could not be built; then no ray hits it.
    bool valid() const;
    // Whether the tree reads the geometry's arrays in place (see MeshBvhDesc::shareGeometry).
    bool sharesGeometry() const;
    // Bytes of vertex and index data the tree holds as its own copy (0 when it shares).
    std::size_t copiedBytes() const;
    // Nearest hit at distance in [near, far]; `direction` must be of unit length.
    std::optional<TriangleHit> nearest(glm::vec3 origin, glm::vec3 direction, float near, float far) const;
    // Every hit in [near, far], nearest first.
    std::vector<TriangleHit> all(glm::vec3 origin, glm::vec3 direction, float near, float far) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace render
