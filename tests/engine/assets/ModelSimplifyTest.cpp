// The lighter copy of a model: fewer triangles, and every kept vertex still carries its own
// position, normal and texture coordinates (the arrays are compacted together).
#include "engine/assets/ModelSimplify.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace assets;

namespace {

// An n x n grid of vertices over the unit square, gently rolling; uv and normal follow from the
// position, so a vertex that lost its own attributes shows.
Primitive grid(int n) {
    Primitive p;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float u = float(x) / float(n - 1), v = float(z) / float(n - 1);
            p.positions.insert(p.positions.end(), {u, 0.05f * std::sin(u * 6) * std::cos(v * 5), v});
            p.normals.insert(p.normals.end(), {u, 1, v});
            p.texcoords.insert(p.texcoords.end(), {u, v});
        }
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const auto a = std::uint32_t(z * n + x), b = a + std::uint32_t(n);
            p.indices.insert(p.indices.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
    return p;
}

} // namespace

TEST(ModelSimplify, KeepsAboutTheShareAndEachVertexItsOwnAttributes) {
    struct Case { const char* name; SimplifyDesc desc; double lowest, highest; } cases[] = {
        {"edge collapse", {.keepShare = 0.05f, .maxError = 0.05f}, 0.01, 0.12},
        {"vertex clustering", {.keepShare = 0.05f, .maxError = 0.05f, .sloppy = true}, 0.01, 0.12},
        {"an error bound that stops it early", {.keepShare = 0.05f, .maxError = 1e-7f}, 0.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.meshes.push_back({"terrain", {grid(65)}});
        const auto [before, after] = simplifyModel(model, c.desc);
        EXPECT_EQ(before, 64u * 64u * 2u);
        const Primitive& p = model.meshes[0].primitives[0];
        EXPECT_EQ(after, p.triangleCount());
        EXPECT_GE(double(after), double(before) * c.lowest);
        EXPECT_LE(double(after), double(before) * c.highest);
        ASSERT_EQ(p.normals.size(), p.positions.size());
        ASSERT_EQ(p.texcoords.size() / 2, p.vertexCount());
        EXPECT_LT(p.vertexCount(), std::size_t(65 * 65) + 1);
        std::vector<bool> used(p.vertexCount());
        for (std::uint32_t i : p.indices) {
            ASSERT_LT(i, p.vertexCount());
            used[i] = true;
        }
        for (std::size_t v = 0; v < p.vertexCount(); ++v) {
            EXPECT_TRUE(used[v]) << "vertex " << v << " is used by no triangle";
            EXPECT_FLOAT_EQ(p.texcoords[2 * v], p.positions[3 * v]);
            EXPECT_FLOAT_EQ(p.texcoords[2 * v + 1], p.positions[3 * v + 2]);
            EXPECT_FLOAT_EQ(p.normals[3 * v], p.positions[3 * v]);
        }
    }
}
