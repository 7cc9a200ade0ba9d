/*
 * Holds mesh data with the bounds and ray-cast tree derived from it, and builds simple primitives.
 * Both derived values are made lazily inside const calls and tagged with the version they belong
 * to; markChanged() moves the version on, which makes them stale. Since those const calls write
 * the caches, threads sharing a geometry must not make the first call at the same time.
 */
#include "engine/render/scene/Geometry.hpp"

#include "engine/render/picking/MeshBvh.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace render {

namespace {
std::uint64_t nextGeometryId() {
    // Atomic because geometries can be made on worker threads. Counting starts at 1, so 0 is not
    // handed out.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
} // namespace

void Box3::expand(glm::vec3 p) {
    // The first point sets both corners; merging it with the default zeros would pull the origin
    // into the box.
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

Geometry::Geometry() : id_(nextGeometryId()) {}
// The tree goes first, while the arrays it may read are still there (not left to member order).
Geometry::~Geometry() { bvh_.reset(); }

void Geometry::markChanged() {
    ++version_;
    bvh_.reset();
}

void Geometry::triangle(std::size_t t, std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) const {
    if (indices.empty()) {
        // Without indices each three positions in a row form a triangle: t = 2 gives 6, 7, 8.
        a = std::uint32_t(3 * t);
        b = a + 1;
        c = a + 2;
    } else {
        a = indices[3 * t];
        b = indices[3 * t + 1];
        c = indices[3 * t + 2];
    }
}

void Geometry::updateBounds() const {
    // version_ starts at 1 and boundsVersion_ at 0, so the first call always computes.
    if (boundsVersion_ == version_) return;
    box_ = {};
    for (const auto& p : positions) box_.expand(p);
    sphere_ = {};
    if (!box_.empty) {
        // Centred on the box and reaching to the farthest vertex: it encloses all of them but need
        // not be the smallest such sphere. Without positions the radius stays -1.
        sphere_.center = box_.center();
        float r2 = 0;
        for (const auto& p : positions) {
            const glm::vec3 d = p - sphere_.center;
            r2 = std::max(r2, glm::dot(d, d));
        }
        sphere_.radius = std::sqrt(r2);
    }
    boundsVersion_ = version_;
}

const Box3& Geometry::boundingBox() const {
    updateBounds();
    return box_;
}

const Sphere& Geometry::boundingSphere() const {
    updateBounds();
    return sphere_;
}

void Geometry::computeNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (std::size_t t = 0; t < triangleCount(); ++t) {
        std::uint32_t a, b, c;
        triangle(t, a, b, c);
        // Left unnormalised: its length is twice the triangle's area, which gives larger triangles
        // more weight in the sums.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float l = glm::length(n);
        // A vertex without triangles, or whose normals cancel out, has no direction to normalise
        // and gets +Y.
        n = l > 0 ? n / l : glm::vec3(0, 1, 0);
    }
    // This drops the tree as well, so compute normals before building or adopting one.
    markChanged();
}

const MeshBvh& Geometry::bvh() const {
    if (!bvh_ || bvhVersion_ != version_) {
        bvh_.reset();  // before the new one is made: never two trees of one big mesh at once
        bvh_ = makeBvh();
        bvhVersion_ = version_;
    }
    // The reference is good only until the next markChanged().
    return *bvh_;
}

std::unique_ptr<MeshBvh> Geometry::makeBvh() const {
    return std::make_unique<MeshBvh>(*this, MeshBvhDesc{.memoryLimit = bvhMemoryLimit, .shareGeometry = true});
}

void Geometry::adoptBvh(std::unique_ptr<MeshBvh> tree, std::uint64_t version) {
    // A tree begun at version 3 is refused once markChanged() has moved on to 4, as it describes
    // the old arrays.
    if (!tree || version != version_ || hasBvh()) return;
    bvh_ = std::move(tree);
    bvhVersion_ = version_;
}

namespace {

// One face of the box: u and v span the face, n is its outward normal.
void addBoxFace(Geometry& g, glm::vec3 n, glm::vec3 u, glm::vec3 v, glm::vec3 half) {
    const auto base = std::uint32_t(g.positions.size());
    // Component-wise, so n picks out the half extent of its own axis: (0, 1, 0) gives (0, h / 2,
    // 0).
    const glm::vec3 c = n * half;
    const glm::vec3 du = u * half, dv = v * half;
    const glm::vec3 corners[4] = {c - du + dv, c + du + dv, c - du - dv, c + du - dv};
    const glm::vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        g.positions.push_back(corners[i]);
        g.normals.push_back(n);
        g.uvs.push_back(uv[i]);
    }
    // Counter-clockwise seen from outside as long as cross(u, v) equals n, which a new face must
    // respect too.
    for (std::uint32_t i : {0u, 2u, 1u, 2u, 3u, 1u}) g.indices.push_back(base + i);
}

} // namespace

std::shared_ptr<Geometry> makeBox(float w, float h, float d) {
    auto g = std::make_shared<Geometry>();
    const glm::vec3 half(w / 2, h / 2, d / 2);
    // Faces share no vertices, 24 in all, so that each keeps its own flat normal and full uv
    // square.
    addBoxFace(*g, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, half);
    addBoxFace(*g, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, half);
    addBoxFace(*g, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, half);
    addBoxFace(*g, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, half);
    addBoxFace(*g, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, half);
    addBoxFace(*g, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, half);
    return g;
}

std::shared_ptr<Geometry> makeSphere(float radius, int ws, int hs) {
    auto g = std::make_shared<Geometry>();
    ws = std::max(3, ws);
    hs = std::max(2, hs);
    for (int y = 0; y <= hs; ++y) {
        const float v = float(y) / float(hs);
        // Runs to ws inclusive: the last column repeats the first one's positions with u = 1
        // instead of 0, so the texture does not run backwards across the seam.
        for (int x = 0; x <= ws; ++x) {
            const float u = float(x) / float(ws);
            const float phi = u * glm::two_pi<float>(), theta = v * glm::pi<float>();
            const glm::vec3 n(-std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta));
            g->positions.push_back(n * radius);
            g->normals.push_back(n);
            g->uvs.emplace_back(u, 1 - v);
        }
    }
    const auto row = std::uint32_t(ws + 1);
    for (int y = 0; y < hs; ++y) {
        for (int x = 0; x < ws; ++x) {
            const std::uint32_t a = y * row + x + 1, b = y * row + x, c = (y + 1) * row + x, d = (y + 1) * row + x + 1;
            // At the top row a and b coincide at the pole, at the bottom row c and d do, so one
            // triangle of each quad there has no area and is left out. 32 by 16 segments give 960
            // triangles, not 1024.
            if (y != 0) g->indices.insert(g->indices.end(), {a, b, d});
            if (y != hs - 1) g->indices.insert(g->indices.end(), {b, c, d});
        }
    }
    return g;
}

std::shared_ptr<Geometry> makePlane(float w, float h, int wsIn, int hsIn) {
    auto g = std::make_shared<Geometry>();
    const int ws = std::max(1, wsIn), hs = std::max(1, hsIn);
    for (int y = 0; y <= hs; ++y) {
        for (int x = 0; x <= ws; ++x) {
            const float u = float(x) / float(ws), v = float(y) / float(hs);
            // Rows run from the top down, y = h / 2 first, and the uv is flipped to match: v = 1
            // at the top.
            g->positions.emplace_back((u - 0.5f) * w, (0.5f - v) * h, 0.0f);
            g->normals.emplace_back(0, 0, 1);
            g->uvs.emplace_back(u, 1 - v);
        }
    }
    const auto row = std::uint32_t(ws + 1);
    for (int y = 0; y < hs; ++y)
        for (int x = 0; x < ws; ++x) {
            // a is the upper left corner, b lies below it and d to its right, so both triangles
            // wind counter-clockwise seen from +Z.
            const std::uint32_t a = y * row + x, b = (y + 1) * row + x, c = b + 1, d = a + 1;
            g->indices.insert(g->indices.end(), {a, b, d, b, c, d});
        }
    return g;
}

std::shared_ptr<Geometry> makeGrid(float size, int divisions, glm::vec3 centerColor, glm::vec3 gridColor) {
    auto g = std::make_shared<Geometry>();
    g->topology = Topology::Lines;
    divisions = std::max(1, divisions);
    const float step = size / float(divisions), half = size / 2;
    for (int i = 0; i <= divisions; ++i) {
        const float k = -half + float(i) * step;
        // Compared in integers to avoid rounding in k. With 4 divisions i = 2 is the centre; an
        // odd number has no line there, so all get gridColor.
        const glm::vec3 c = (2 * i == divisions) ? centerColor : gridColor;
        // Two separate segments per step, without indices: one along X at z = k, one along Z at x
        // = k. The four colours below must match these four positions.
        g->positions.insert(g->positions.end(), {{-half, 0, k}, {half, 0, k}, {k, 0, -half}, {k, 0, half}});
        g->colors.insert(g->colors.end(), {c, c, c, c});
    }
    return g;
}

} // namespace render
