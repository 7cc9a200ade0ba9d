/*
 * Casts one world-space ray against the visible meshes under a node. Both queries walk the nodes
 * and hand each mesh to intersectMesh, which rejects what it can early, moves the ray into the
 * mesh's local space, tests triangles there and reports hits in world units. The sink decides what
 * is kept: intersect collects and sorts, nearest holds one. The ray's direction must be of unit
 * length throughout, since distances are read off as dot products with it.
 */
#include "engine/render/picking/Raycaster.hpp"

#include "engine/render/scene/InstancedMesh.hpp"

#include "engine/render/picking/MeshBvh.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace render {

// The direction may have any length but zero, which cannot be normalised.
Raycaster::Raycaster(glm::vec3 origin, glm::vec3 direction) : ray_{origin, glm::normalize(direction)} {}

void Raycaster::setFromCamera(glm::vec2 ndc, const Camera& camera) {
    ray_ = camera.rayThrough(ndc);
    ray_.direction = glm::normalize(ray_.direction);
}

std::optional<float> intersectTriangle(const Ray& ray, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // Möller–Trumbore.
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(ray.direction, e2);
    // Near zero when the ray runs parallel to the triangle or the triangle has no area; the
    // division below would then blow up. The sign tells the facing, so the abs() is what lets both
    // faces hit.
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) return std::nullopt;
    const float inv = 1.0f / det;
    const glm::vec3 s = ray.origin - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1) return std::nullopt;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(ray.direction, q) * inv;
    if (v < 0 || u + v > 1) return std::nullopt;
    // May be negative when the triangle is behind the origin; the caller has to check. For a =
    // (0,0,0), b = (1,0,0), c = (0,1,0) and a ray from (0.25, 0.25, 1) along -Z, u = v = 0.25 and
    // the result is 1.
    return glm::dot(e2, q) * inv;
}

namespace {

bool raySphere(const Ray& r, glm::vec3 c, float radius) {
    const glm::vec3 oc = c - r.origin;
    const float along = glm::dot(oc, r.direction);
    // Squared distance from the centre to the ray's line by Pythagoras, which holds only for a
    // unit direction.
    const float d2 = glm::dot(oc, oc) - along * along;
    if (d2 > radius * radius) return false;
    // The sphere lies wholly behind the origin.
    return along >= 0 || glm::dot(oc, oc) <= radius * radius;
}

} // namespace

void Raycaster::intersectMesh(Mesh& mesh, bool firstOnly, const std::function<void(const RayHit&)>& sink) const {
    const Geometry* g = mesh.geometry.get();
    // Copies of an instanced mesh are not hit: nothing picks them, and testing each would cost a
    // ray per copy.
    if (mesh.instanced()) return;
    if (!g || g->topology != Topology::Triangles || g->triangleCount() == 0) return;
    const glm::mat4& world = mesh.worldMatrix();
    // The count is checked before bvh() is called, as that call builds the tree. An invalid tree
    // falls through to the sphere test and the plain loop.
    const bool tree = (g->hasBvh() || g->triangleCount() >= kBvhTriangles) && g->bvh().valid();
    if (!tree) {  // a tree rejects a miss faster than this test
        const Sphere& s = g->boundingSphere();
        const glm::vec3 scale(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                              glm::length(glm::vec3(world[2])));
        // The largest axis scale keeps the sphere enclosing under uneven scaling: radius 2 with
        // scales (1, 3, 2) becomes 6.
        const float maxScale = std::max({scale.x, scale.y, scale.z});
        if (!raySphere(ray_, glm::vec3(world * glm::vec4(s.center, 1)), s.radius * maxScale)) return;
    }

    // Work in the mesh's local space; distances are converted back through world points. World
    // matrices are made of translations, rotations and scales: the affine inverse is exact enough
    // and cheaper than the general one.
    const glm::mat4 inv = glm::affineInverse(world);
    Ray local{glm::vec3(inv * glm::vec4(ray_.origin, 1)), glm::vec3(inv * glm::vec4(ray_.direction, 0))};
    // Local units per world unit along the ray. With a mesh scaled by 2 it is 0.5, so a near of 4
    // becomes 2 in the tree query.
    const float localLen = glm::length(local.direction);
    local.direction /= localLen;
    auto emit = [&](float tLocal, std::uint32_t tri) {
        const glm::vec3 pw = glm::vec3(world * glm::vec4(local.origin + local.direction * tLocal, 1));
        const float d = glm::dot(pw - ray_.origin, ray_.direction);
        // The plain loop has no range test of its own and relies on this one.
        if (d < near || d > far) return;
        sink(RayHit{d, pw, &mesh, tri});
    };
    if (tree) {
        const MeshBvh& bvh = g->bvh();
        const float lnear = near * localLen, lfar = std::isinf(far) ? far : far * localLen;
        if (firstOnly) {
            // The range goes into the query too: checked in emit alone, a hit closer than near
            // could hide a valid one behind it.
            if (auto h = bvh.nearest(local.origin, local.direction, std::max(0.0f, lnear), lfar))
                emit(h->distance, h->triangle);
        } else {
            for (const auto& h : bvh.all(local.origin, local.direction, std::max(0.0f, lnear), lfar))
                emit(h.distance, h.triangle);
        }
        return;
    }
    for (std::size_t t = 0; t < g->triangleCount(); ++t) {
        std::uint32_t a, b, c;
        g->triangle(t, a, b, c);
        if (auto d = intersectTriangle(local, g->positions[a], g->positions[b], g->positions[c]); d && *d >= 0)
            emit(*d, std::uint32_t(t));
    }
}

std::vector<RayHit> Raycaster::intersect(Node& node, bool recursive) const {
    std::vector<RayHit> hits;
    auto visit = [&](Node& n) {
        if (n.kind() == NodeKind::Mesh)
            intersectMesh(static_cast<Mesh&>(n), false, [&hits](const RayHit& h) { hits.push_back(h); });
    };
    if (recursive) node.traverseVisible(visit);
    else if (node.visible) visit(node);
    // Stable, so hits at equal distance stay in the order they were found.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<RayHit> Raycaster::nearest(Node& node, bool recursive) const {
    std::optional<RayHit> best;
    const std::function<void(const RayHit&)> keep = [&best](const RayHit& h) {
        if (!best || h.distance < best->distance) best = h;
    };
    auto visit = [&](Node& n) {
        if (n.kind() == NodeKind::Mesh) intersectMesh(static_cast<Mesh&>(n), true, keep);
    };
    if (recursive) node.traverseVisible(visit);
    else if (node.visible) visit(node);
    return best;
}

} // namespace render
