/*
 * Groups triangles by grid cell with a counting sort, then writes the cells out one after another,
 * copying the vertices each one uses. The source geometry is only read, and its version is stored
 * so that a stale layout can be told from a current one.
 */
#include "engine/render/scene/ChunkLayout.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace render {

ChunkLayout layoutChunks(const Geometry& g, std::size_t perChunk) {
    perChunk = std::max<std::size_t>(1, perChunk);
    const std::size_t tris = g.triangleCount();
    const Box3& box = g.boundingBox();
    const glm::vec3 ext = box.max - box.min;
    int axes[3] = {0, 1, 2};
    std::sort(axes, axes + 3, [&](int a, int b) { return ext[a] > ext[b]; });
    const int ax = axes[0], ay = axes[1];
    // 10000 triangles at 1000 a chunk give ceil(3.16) = 4 cells a side, 16 in all. This sets an
    // average only: crowded cells hold more than perChunk.
    const int cellsPerSide = std::max(1, int(std::ceil(std::sqrt(double(tris) / double(perChunk)))));
    const int cells = cellsPerSide * cellsPerSide;
    auto cellOf = [&](glm::vec3 c) {
        auto k = [&](int a) {
            // A flat axis has no extent to divide by, so everything falls into its first cell.
            const float e = ext[a] > 0 ? (c[a] - box.min[a]) / ext[a] : 0.0f;
            // A centroid on the upper bound gives e = 1, one past the last cell, hence the clamp.
            return std::clamp(int(e * float(cellsPerSide)), 0, cellsPerSide - 1);
        };
        return k(ay) * cellsPerSide + k(ax);
    };
    std::vector<std::uint32_t> cellOfTri(tris);
    std::vector<std::size_t> starts(std::size_t(cells) + 1, 0);
    for (std::size_t t = 0; t < tris; ++t) {
        std::uint32_t a, b, c;
        g.triangle(t, a, b, c);
        cellOfTri[t] = std::uint32_t(cellOf((g.positions[a] + g.positions[b] + g.positions[c]) / 3.0f));
        // Counted one slot ahead, so that the running sum turns counts 2, 0, 3 into starts 0, 2,
        // 2, 5: cell c spans starts[c] to starts[c + 1].
        ++starts[cellOfTri[t] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> order(tris);  // triangles grouped by cell
    {
        std::vector<std::size_t> cursor(starts.begin(), starts.end() - 1);
        for (std::size_t t = 0; t < tris; ++t) order[cursor[cellOfTri[t]]++] = std::uint32_t(t);
    }
    ChunkLayout out;
    out.version = g.version();
    out.trianglesPerChunk = perChunk;
    out.indices.reserve(tris * 3);
    out.positions.reserve(g.positions.size() + g.positions.size() / 8);
    std::vector<std::uint32_t> remap(g.positions.size(), 0), stamp(g.positions.size(), 0);
    for (int cell = 0; cell < cells; ++cell) {
        const std::size_t first = starts[std::size_t(cell)], last = starts[std::size_t(cell) + 1];
        if (first == last) continue;
        Chunk chunk;
        chunk.first = std::int32_t(out.indices.size());
        chunk.vertexStart = std::uint32_t(out.positions.size());
        // Never 0, the stamps' initial value. A fresh mark per cell makes earlier remap entries
        // stale without clearing the array.
        const auto mark = std::uint32_t(cell + 1);
        for (std::size_t i = first; i < last; ++i) {
            std::uint32_t v[3];
            g.triangle(order[i], v[0], v[1], v[2]);
            for (std::uint32_t old : v) {
                if (stamp[old] != mark) {
                    stamp[old] = mark;
                    // Indices count from the start of the whole layout, not of the chunk.
                    remap[old] = std::uint32_t(out.positions.size());
                    out.positions.push_back(g.positions[old]);
                    if (!g.normals.empty()) out.normals.push_back(g.normals[old]);
                    if (!g.uvs.empty()) out.uvs.push_back(g.uvs[old]);
                    if (!g.colors.empty()) out.colors.push_back(g.colors[old]);
                    chunk.box.expand(g.positions[old]);
                }
                out.indices.push_back(remap[old]);
            }
        }
        chunk.count = std::int32_t(out.indices.size()) - chunk.first;
        // Inclusive; the subtraction cannot wrap because empty cells were skipped above.
        chunk.vertexEnd = std::uint32_t(out.positions.size()) - 1;
        out.chunks.push_back(chunk);
    }
    return out;
}

} // namespace render
