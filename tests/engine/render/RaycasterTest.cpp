#include "engine/core/Log.hpp"
#include "engine/render/picking/MeshBvh.hpp"
#include "engine/render/picking/Raycaster.hpp"
#include "engine/render/scene/Scene.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace render;

namespace {

// A bumpy square grid of n x n vertices over [0, n-1]^2 in XZ; `padded` lets its ray-cast tree
// read the arrays in place.
std::shared_ptr<Geometry> bumpyGrid(int n, bool padded = false) {
    auto g = std::make_shared<Geometry>();
    if (padded) g->reserveForRayTree(std::size_t(n) * std::size_t(n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) g->positions.emplace_back(float(x), std::sin(float(x) * 0.3f) * std::cos(float(z) * 0.2f), float(z));
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const std::uint32_t a = std::uint32_t(z * n + x), b = a + std::uint32_t(n), c = b + 1, d = a + 1;
            g->indices.insert(g->indices.end(), {a, b, d, b, c, d});
        }
    // Without padding asked for, none by chance either (a grown array has spare room).
    if (!padded) g->positions = std::vector<glm::vec3>(g->positions.begin(), g->positions.end());
    return g;
}

} // namespace

TEST(RaycasterTest, HitsAreSortedByDistanceWithWorldPoints) {
    Scene scene;
    auto mat = std::make_shared<BasicMaterial>();
    auto near = std::make_shared<Mesh>(makeBox(1, 1, 1), mat);
    auto far = std::make_shared<Mesh>(makeBox(1, 1, 1), mat);
    far->position = {0, 0, -10};
    far->scale = glm::vec3(2);
    scene.add(far);
    scene.add(near);
    scene.updateMatrixWorld();
    // Off the faces' diagonals, so that each face gives one hit.
    Raycaster rc({0.1f, 0.2f, 10}, {0, 0, -1});
    const auto hits = rc.intersect(scene);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].mesh, near.get());
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-4f);
    EXPECT_NEAR(hits[0].point.z, 0.5f, 1e-4f);
    EXPECT_NEAR(hits[1].point.z, -0.5f, 1e-4f);
    EXPECT_EQ(hits[2].mesh, far.get());
    EXPECT_NEAR(hits[2].point.z, -9.0f, 1e-4f);
    // Nothing behind the origin, nothing hidden.
    near->visible = false;
    Raycaster back({0.1f, 0.2f, -5}, {0, 0, 1});
    EXPECT_TRUE(back.intersect(scene).empty());
    // A miss.
    Raycaster miss({5, 5, 10}, {0, 0, -1});
    EXPECT_TRUE(miss.intersect(scene).empty());
}

TEST(RaycasterTest, BigMeshesAnswerThroughTheTreeLikeTheTriangleTest) {
    auto g = bumpyGrid(128);  // 32k triangles: goes through the tree
    ASSERT_GE(g->triangleCount(), Raycaster::kBvhTriangles);
    Scene scene;
    auto mesh = std::make_shared<Mesh>(g, std::make_shared<BasicMaterial>());
    mesh->position = {-64, 0, -64};
    scene.add(mesh);
    scene.updateMatrixWorld();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-50, 50);  // rays stay over the grid
    for (int i = 0; i < 50; ++i) {
        const glm::vec3 origin(u(rng), 20, u(rng));
        const glm::vec3 dir = glm::normalize(glm::vec3(u(rng) * 0.005f, -1, u(rng) * 0.005f));
        Raycaster rc(origin, dir);
        const auto viaTree = rc.nearest(scene);
        ASSERT_TRUE(viaTree.has_value());
        // Brute force in world space.
        float best = 1e30f;
        for (std::size_t t = 0; t < g->triangleCount(); ++t) {
            std::uint32_t a, b, c;
            g->triangle(t, a, b, c);
            const glm::vec3 o(-64, 0, -64);
            if (auto d = intersectTriangle(rc.ray(), g->positions[a] + o, g->positions[b] + o, g->positions[c] + o); d && *d >= 0)
                best = std::min(best, *d);
        }
        EXPECT_NEAR(viaTree->distance, best, 1e-3f);
        const auto all = rc.intersect(scene);
        ASSERT_FALSE(all.empty());
        EXPECT_NEAR(all.front().distance, best, 1e-3f);
    }
    EXPECT_TRUE(g->hasBvh());
}

TEST(RaycasterTest, ChangingTheGeometryRebuildsTheTree) {
    auto g = bumpyGrid(64);
    const MeshBvh* first = &g->bvh();
    ASSERT_TRUE(first->nearest({10, 5, 10}, {0, -1, 0}, 0, 100).has_value());
    for (auto& p : g->positions) p.y -= 100;
    g->markChanged();
    EXPECT_FALSE(g->hasBvh());
    EXPECT_FALSE(g->bvh().nearest({10, 5, 10}, {0, -1, 0}, 0, 100).has_value());
    EXPECT_TRUE(g->bvh().nearest({10, 5, 10}, {0, -1, 0}, 0, 1000).has_value());
}

// The tree of a padded geometry reads the geometry's own arrays, and answers exactly as a tree
// over a copy of them does: same triangles, same distances, same order of all hits.
TEST(RaycasterTest, TreeSharingTheGeometryAnswersLikeACopiedTree) {
    auto shared = bumpyGrid(96, true), copied = bumpyGrid(96);
    // Bent so that vertical rays cross it more than once.
    for (auto* g : {shared.get(), copied.get()})
        for (auto& p : g->positions) p.y += 8 * std::sin(p.x * 0.5f);
    const MeshBvh& a = shared->bvh();
    const MeshBvh& b = copied->bvh();
    EXPECT_TRUE(a.sharesGeometry());
    EXPECT_EQ(a.copiedBytes(), 0u);
    EXPECT_FALSE(b.sharesGeometry());
    EXPECT_EQ(b.copiedBytes(), copied->positions.size() * sizeof(glm::vec3) + copied->indices.size() * 4);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-5, 100);
    int hits = 0;
    for (int i = 0; i < 500; ++i) {
        const glm::vec3 origin(u(rng), 30, u(rng));
        const glm::vec3 dir = glm::normalize(glm::vec3(u(rng) * 0.01f, -1, u(rng) * 0.01f));
        const auto na = a.nearest(origin, dir, 0, 100), nb = b.nearest(origin, dir, 0, 100);
        ASSERT_EQ(na.has_value(), nb.has_value());
        if (na) {
            ++hits;
            EXPECT_EQ(na->triangle, nb->triangle);
            EXPECT_EQ(na->distance, nb->distance);
        }
        const auto aa = a.all(origin, dir, 0, 100), ab = b.all(origin, dir, 0, 100);
        ASSERT_EQ(aa.size(), ab.size());
        for (std::size_t k = 0; k < aa.size(); ++k) EXPECT_EQ(aa[k].triangle, ab[k].triangle);
    }
    EXPECT_GT(hits, 300);
}

// A shared tree never outlives the arrays it reads: changing the geometry (even into arrays that
// moved) drops it at once, and the next tree reads the new arrays.
TEST(RaycasterTest, SharedTreeFollowsArraysThatMoved) {
    auto g = bumpyGrid(64, true);
    ASSERT_TRUE(g->bvh().sharesGeometry());
    // Moved into a fresh allocation, lowered by 100, padded again.
    std::vector<glm::vec3> moved;
    moved.reserve(g->positions.size() + Geometry::kRayTreePadding);
    for (const auto& p : g->positions) moved.push_back(p - glm::vec3(0, 100, 0));
    g->positions = std::move(moved);
    g->markChanged();
    EXPECT_FALSE(g->hasBvh());
    ASSERT_TRUE(g->bvh().sharesGeometry());
    EXPECT_FALSE(g->bvh().nearest({10, 5, 10}, {0, -1, 0}, 0, 100).has_value());
    const auto hit = g->bvh().nearest({10, 5, 10}, {0, -1, 0}, 0, 1000);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 105 - std::sin(3.0f) * std::cos(2.0f), 1e-3f);
    // Without room behind the last vertex the tree copies instead of reading past the array.
    g->positions = std::vector<glm::vec3>(g->positions.begin(), g->positions.end());
    g->markChanged();
    ASSERT_FALSE(g->hasRayTreePadding());
    EXPECT_FALSE(g->bvh().sharesGeometry());
    EXPECT_TRUE(g->bvh().nearest({10, 5, 10}, {0, -1, 0}, 0, 1000).has_value());
}

// A tree that cannot be built (here: over its memory limit) is logged, and ray casts still find
// the same hits by testing each triangle.
TEST(RaycasterTest, BigMeshWhoseTreeCannotBeBuiltIsTestedTriangleByTriangle) {
    core::LogCapture log;
    auto limited = bumpyGrid(64);
    limited->bvhMemoryLimit = 1024;
    auto unlimited = bumpyGrid(64);
    EXPECT_FALSE(limited->bvh().valid());
    EXPECT_TRUE(unlimited->bvh().valid());
    EXPECT_EQ(log.count("Ray-cast tree over"), 1u);
    Scene a, b;
    a.add(std::make_shared<Mesh>(limited, std::make_shared<BasicMaterial>()));
    b.add(std::make_shared<Mesh>(unlimited, std::make_shared<BasicMaterial>()));
    a.updateMatrixWorld();
    b.updateMatrixWorld();
    for (glm::vec3 origin : {glm::vec3(10, 50, 10), glm::vec3(33.3f, 50, 20.7f), glm::vec3(-100, 50, 0)}) {
        const Raycaster rc(origin, {0, -1, 0});
        const auto viaTriangles = rc.nearest(a), viaTree = rc.nearest(b);
        ASSERT_EQ(viaTriangles.has_value(), viaTree.has_value()) << origin.x;
        if (viaTree) {
            EXPECT_NEAR(viaTriangles->distance, viaTree->distance, 1e-3f);
        }
    }
}
