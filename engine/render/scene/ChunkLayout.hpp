#pragma once
// A big mesh re-laid for culling: triangles are binned by centroid into a grid over the two widest
// axes of the bounds; each cell becomes one chunk with its own contiguous run of indices and of
// vertices (vertices on cell borders are repeated). Keeping each chunk's vertices together matters:
// a draw processes every vertex of its index range, not only the ones it uses.
//
// Laying out two million triangles takes a few hundred milliseconds: a geometry made on a worker
// can carry its layout, made there too (Geometry::setChunkLayout), so that the first frame that
// draws it only sends it to the GPU.
#include "engine/render/scene/Geometry.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

struct Chunk {
    std::int32_t first = 0;  // in indices
    std::int32_t count = 0;
    std::uint32_t vertexStart = 0, vertexEnd = 0;  // the vertices its indices use (inclusive)
    Box3 box;                                      // local space
};

struct ChunkLayout {
    std::uint64_t version = 0;           // of the geometry it was made from
    std::size_t trianglesPerChunk = 0;   // what it was made for
    std::vector<glm::vec3> positions, normals, colors;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<Chunk> chunks;
};

// About `perChunk` triangles a chunk. Reads `g` only (safe on a worker while nothing changes it).
ChunkLayout layoutChunks(const Geometry& g, std::size_t perChunk);

} // namespace render
