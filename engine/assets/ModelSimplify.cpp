/*
 * Reduces each primitive to fewer triangles with meshoptimizer, then compacts its vertex arrays to
 * what the new indices use. simplifyModel walks the meshes and counts triangles around each call
 * of simplify, which changes the primitive in place or leaves it whole.
 */
#include "engine/assets/ModelSimplify.hpp"

#include <meshoptimizer.h>

namespace assets {
namespace {

// Moves one attribute array to the new vertex order. An attribute the primitive lacks stays empty,
// and vertices without a new place are skipped.
template <class T>
std::vector<T> remapped(const std::vector<T>& values, std::size_t components, const std::vector<unsigned>& remap,
                        std::size_t kept) {
    if (values.empty()) return {};
    std::vector<T> out(kept * components);
    meshopt_remapVertexBuffer(out.data(), values.data(), values.size() / components, sizeof(T) * components, remap.data());
    return out;
}

void simplify(Primitive& p, const SimplifyDesc& desc) {
    const std::size_t vertices = p.vertexCount();
    if (p.indices.size() < 3 || vertices == 0) return;
    // Rounded down to whole triangles: 1000 triangles at a share of 0.05 give 50, so 150 indices.
    // Ten would give none, hence the minimum of one triangle below.
    std::size_t target = std::size_t(double(p.indices.size() / 3) * double(desc.keepShare)) * 3;
    target = std::max<std::size_t>(target, 3);
    std::vector<unsigned> indices(p.indices.size());
    // The buffer starts at the full input size because the result may be that long, then shrinks
    // to the count returned.
    indices.resize(desc.sloppy ? meshopt_simplifySloppy(indices.data(), p.indices.data(), p.indices.size(),
                                                        p.positions.data(), vertices, sizeof(float) * 3, target,
                                                        desc.maxError)
                               : meshopt_simplify(indices.data(), p.indices.data(), p.indices.size(), p.positions.data(),
                                                  vertices, sizeof(float) * 3, target, desc.maxError));
    if (indices.empty()) return;  // nothing left would be worse than the full mesh
    // Drop what no triangle uses any more, and order the rest as the triangles use them.
    std::vector<unsigned> remap(vertices);
    const std::size_t kept = meshopt_optimizeVertexFetchRemap(remap.data(), indices.data(), indices.size(), vertices);
    meshopt_remapIndexBuffer(indices.data(), indices.data(), indices.size(), remap.data());
    // All arrays go through the same remap, so a vertex keeps its own normal and texture
    // coordinates. The stored bounds still enclose the positions, which are a subset of the old
    // ones.
    p.positions = remapped(p.positions, 3, remap, kept);
    p.normals = remapped(p.normals, 3, remap, kept);
    p.texcoords = remapped(p.texcoords, 2, remap, kept);
    p.indices = std::move(indices);
}

} // namespace

std::pair<std::size_t, std::size_t> simplifyModel(Model& model, const SimplifyDesc& desc) {
    std::size_t before = 0, after = 0;
    for (Mesh& mesh : model.meshes)
        for (Primitive& p : mesh.primitives) {
            before += p.triangleCount();
            simplify(p, desc);
            after += p.triangleCount();
        }
    return {before, after};
}

} // namespace assets
