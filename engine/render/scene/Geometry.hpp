#pragma once
// Vertex data of a mesh or line set, with bounding volumes. Positions are required; normals, uvs
// and colours are optional. Triangles (or line segments) are indexed when `indices` is not empty.
// After changing the data, call markChanged() so that bounds, the ray-cast tree and the GPU copy
// are rebuilt.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace render {

class MeshBvh;
struct ChunkLayout;

struct Box3 {
    glm::vec3 min{0.0f}, max{0.0f};
    bool empty = true;
    void expand(glm::vec3 p);
    glm::vec3 center() const { return (min + max) * 0.5f; }
};

struct Sphere {
    glm::vec3 center{0.0f};
    float radius = -1.0f;  // negative: empty
};

enum class Topology { Triangles, Lines };

class Geometry {
public:
    Topology topology = Topology::Triangles;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec3> colors;  // linear vertex colours
    std::vector<std::uint32_t> indices;

    Geometry();
    ~Geometry();
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    // Also drops the ray-cast tree at once: it may read the old arrays in place.
    void markChanged();
    std::uint64_t version() const { return version_; }
    // Unique id of this geometry for caches keyed by geometry (stable for its life).
    std::uint64_t id() const { return id_; }

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t elementCount() const { return indices.empty() ? positions.size() : indices.size(); }
    std::size_t triangleCount() const { return topology == Topology::Triangles ? elementCount() / 3 : 0; }
    // Vertex indices of triangle `t` (for indexed and non-indexed geometry alike).
    void triangle(std::size_t t, std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) const;

    const Box3& boundingBox() const;
    const Sphere& boundingSphere() const;

    // Smooth vertex normals from the triangles (area weighted).
    void computeNormals();

    // The bounding-volume tree used for ray casts; built once per version on first use. It may be
    // invalid (see MeshBvh::valid): ray casts then test each triangle.
    const MeshBvh& bvh() const;
    // That tree made apart, for a worker thread: it reads the arrays, which must stay unchanged
    // until adoptBvh() (hold the geometry meanwhile). Touches nothing of this geometry.
    std::unique_ptr<MeshBvh> makeBvh() const;
    // Hands a tree from makeBvh() over to this geometry (its owner from now on), unless the
    // geometry changed since `version` or already has a tree: then the tree is dropped.
    void adoptBvh(std::unique_ptr<MeshBvh> tree, std::uint64_t version);
    // The most memory building that tree may take, in bytes (0: no limit).
    std::size_t bvhMemoryLimit = 0;
    bool hasBvh() const { return bvh_ != nullptr && bvhVersion_ == version_; }

    // Room behind the last position for Embree's 16-byte vertex reads, in vertices (24 bytes).
    static constexpr std::size_t kRayTreePadding = 2;
    // Reserves room for `count` positions plus that padding, so that the ray-cast tree reads the
    // positions and indices in place instead of copying them (for big meshes made once, such as a
    // loaded terrain). Call before filling `positions`.
    void reserveForRayTree(std::size_t count) { positions.reserve(count + kRayTreePadding); }
    bool hasRayTreePadding() const { return positions.capacity() >= positions.size() + kRayTreePadding; }

    // The drawing layout of a big mesh (see ChunkLayout.hpp) made ahead, on a worker, so that the
    // first frame that draws it only sends it; the renderer takes it (and so frees it) then.
    void setChunkLayout(std::shared_ptr<const ChunkLayout> layout) { chunkLayout_ = std::move(layout); }
    std::shared_ptr<const ChunkLayout> takeChunkLayout() { return std::move(chunkLayout_); }

private:
    void updateBounds() const;
    std::uint64_t version_ = 1;
    std::uint64_t id_;
    mutable std::uint64_t boundsVersion_ = 0;
    mutable Box3 box_;
    mutable Sphere sphere_;
    // Owned here and only here, and may read `positions` and `indices` in place: the destructor
    // and markChanged() release it before those arrays can go or move.
    mutable std::unique_ptr<MeshBvh> bvh_;
    mutable std::uint64_t bvhVersion_ = 0;
    std::shared_ptr<const ChunkLayout> chunkLayout_;
};

// Primitives, centred on the origin, with normals and uvs.
std::shared_ptr<Geometry> makeBox(float width = 1, float height = 1, float depth = 1);
std::shared_ptr<Geometry> makeSphere(float radius = 1, int widthSegments = 32, int heightSegments = 16);
// A plane in the XY plane facing +Z.
std::shared_ptr<Geometry> makePlane(float width = 1, float height = 1, int widthSegments = 1, int heightSegments = 1);
// Lines of a square grid in the XZ plane at y = 0; the centre lines in `centerColor`, the others in
// `gridColor` (both linear).
std::shared_ptr<Geometry> makeGrid(float size, int divisions, glm::vec3 centerColor, glm::vec3 gridColor);

} // namespace render
