// The close-up test terrain: rolling grassland with a few hills and a stream valley. The model is a
// triangle soup over a 115 x 91 cell grid (20,930 triangles), and the package "terrain_1024"
// carries its far albedo and normal map, both derived from the same heights.
#include "tools/assetgen/GltfWriter.hpp"
#include "tools/assetgen/Noise.hpp"
#include "tools/assetgen/Output.hpp"

#include <zip.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr std::uint32_t kSeed = 0x7E221024u;
constexpr int kCellsX = 115, kCellsY = 91;  // 2 x 115 x 91 = 20,930 triangles
constexpr float kHalf = 511.5f;
// Height limits in world units; measureRange stretches the raw shape over this span of 49.
constexpr float kLow = -27.0f, kHigh = 22.0f;

// Unscaled height at a point of the unit square (u east, v south).
float shape(float u, float v) {
    const float hills = fbm(u * 3.0f, v * 3.0f, kSeed, {5, 0.5f});
    const float valleyLine = v - 0.55f - 0.12f * std::sin(u * 7.0f) - 0.05f * fbm(u * 4.0f, 1.0f, kSeed + 1, {3, 0.5f});
    // A Gaussian trough around the winding line: 0.55 deep on the line, and about 0.22 at 0.1 away
    // from it, since exp(-0.9) is about 0.41.
    const float valley = -std::exp(-valleyLine * valleyLine * 90.0f) * 0.55f;
    const float knoll = ridged(u * 2.0f + 0.3f, v * 2.0f, kSeed + 2, {4, 0.5f}) * 0.35f;
    return hills + valley + knoll;
}

// Maps raw shape values to world heights: lo is the smallest raw value, scale the world units per
// raw unit.
struct Range { float lo, scale; };

MeshData terrainMesh(const Range& range) {
    MeshData m;
    m.nodeName = "1024_heightmap";
    auto height = [&](float u, float v) { return kLow + (shape(u, v) - range.lo) * range.scale; };
    // The terrain is 1023 units wide, so this step in u or v is one world unit. The differences
    // below span two units, hence the division by 2.
    const float step = 1.0f / 1023.0f;
    auto vertex = [&](int cx, int cy) {
        const float u = cx / float(kCellsX), v = cy / float(kCellsY);
        const float h = height(u, v);
        // Smooth normals from the height field's slope (per world unit), carried into model space,
        // where the terrain lies in x-y with heights along -z.
        const float dx = (height(u + step, v) - height(u - step, v)) / 2.0f;
        const float dz = (height(u, v + step) - height(u, v - step)) / 2.0f;
        const float inv = 1.0f / std::sqrt(dx * dx + dz * dz + 1.0f);
        const float x = -kHalf + 1023.0f * u, y = -kHalf + 1023.0f * v;
        m.positions.insert(m.positions.end(), {x, y, -h});
        m.normals.insert(m.normals.end(), {-dx * inv, -dz * inv, -inv});
        m.texcoords.insert(m.texcoords.end(), {u, v});
        // Read before the push, the size is the number of the vertex just added. This holds only
        // while each call adds exactly one vertex and one index.
        m.indices.push_back(std::uint32_t(m.indices.size()));
    };
    // Neighbouring cells repeat their corners, but position and normal depend only on the grid
    // point, so the copies coincide and leave no cracks or shading seams.
    for (int cy = 0; cy < kCellsY; ++cy)
        for (int cx = 0; cx < kCellsX; ++cx) {
            // Wound to face up once the terrain is turned a quarter about x.
            vertex(cx, cy); vertex(cx, cy + 1); vertex(cx + 1, cy);
            vertex(cx + 1, cy); vertex(cx, cy + 1); vertex(cx + 1, cy + 1);
        }
    return m;
}

// Samples the same grid corners that terrainMesh uses, so the lowest vertex lands at -27 and the
// highest at 22, up to rounding. Points between corners may go slightly beyond.
Range measureRange() {
    float lo = 1e9f, hi = -1e9f;
    for (int cy = 0; cy <= kCellsY; ++cy)
        for (int cx = 0; cx <= kCellsX; ++cx) {
            const float s = shape(cx / float(kCellsX), cy / float(kCellsY));
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    return {lo, (kHigh - kLow) / (hi - lo)};
}

Bytes zipPackage(const std::vector<std::pair<std::string, Bytes>>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!src) throw std::runtime_error("cannot create the package buffer");
    // The archive takes over one reference to src and drops it on close or discard. This extra one
    // keeps the buffer alive so the finished bytes can be read back.
    zip_source_keep(src);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    if (!za) {
        zip_source_free(src);
        throw std::runtime_error("cannot open the package for writing");
    }
    for (const auto& [name, data] : entries) {
        // The final 0 means libzip neither copies nor frees the data, so entries must stay alive
        // until zip_close has read them.
        zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
        const zip_int64_t idx = s ? zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // A source belongs to the archive only after a successful add, so here it is still
            // ours to free.
            zip_source_free(s);
            zip_discard(za);
            zip_source_free(src);
            throw std::runtime_error("cannot add " + name + " to the package");
        }
        // Fixed times keep the package byte-identical between runs; images are stored as they are.
        zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), 1700000000, 0);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    }
    // The archive is written into src here, so reading it back has to come afterwards.
    if (zip_close(za) != 0) {
        zip_source_free(src);
        throw std::runtime_error("cannot finish the package");
    }
    zip_source_open(src);
    // The offset at the end gives the archive's length; the rewind then lets the read start at the
    // first byte.
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    Bytes out(static_cast<std::size_t>(size));
    zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

} // namespace

// The model goes to out, while the textures go into a separate zip at packageFile. One Range
// serves both, so texture heights match the mesh.
void generateCloseTerrain(Output& out, const std::filesystem::path& packageFile) {
    const Range range = measureRange();
    out.put("/assets/1024_terrain-DEvFFDVJ.gltf", encodeGltf(terrainMesh(range)));

    constexpr int kSize = 1024;
    Field h(kSize, kSize), moist(kSize, kSize);
    parallelRows(kSize, [&](int y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = x / float(kSize - 1), v = y / float(kSize - 1);
            // The mesh formula plus fine relief that only the textures carry. Texels lie one world
            // unit apart.
            h.at(x, y) = kLow + (shape(u, v) - range.lo) * range.scale +
                         0.6f * fbm(u * 60.0f, v * 60.0f, kSeed + 5, {4, 0.5f});
            moist.at(x, y) = fbm(u * 9.0f, v * 9.0f, kSeed + 6, {4, 0.5f});
        }
    });
    const Rgb dry = hex(0x9c9455), green = hex(0x5f7d34), lush = hex(0x3f6526), soil = hex(0x7b6446), reed = hex(0x6d7f4a);
    RgbImage albedo(kSize, kSize);
    const float lowest = kLow;
    // A separate pass, because the slope reads the rows above and below, so h must be complete
    // first.
    parallelRows(kSize, [&](int y) {
        std::uint8_t* p = albedo.row(y);
        for (int x = 0; x < kSize; ++x, p += 3) {
            const float hv = h.at(x, y);
            const float dx = h.clamped(x + 1, y) - h.clamped(x - 1, y), dy = h.clamped(x, y + 1) - h.clamped(x, y - 1);
            const float slope = std::sqrt(dx * dx + dy * dy) * 0.5f;
            Rgb c = mix(dry, mix(green, lush, smoothstep(0.0f, 0.5f, moist.at(x, y))), smoothstep(-0.4f, 0.2f, moist.at(x, y)));
            // Reed fades in from height -13 down to -21, along the low valley floor.
            c = mix(c, reed, smoothstep(lowest + 14.0f, lowest + 6.0f, hv) * 0.8f);
            // Applied last so that steep ground shows soil over grass and reed alike; slopes are
            // rise per world unit, from 0.5 to 1.2.
            c = mix(c, soil, smoothstep(0.5f, 1.2f, slope));
            put(p, c);
        }
    });
    // Subtracting the blurred heights leaves only the fine relief. The mesh normals already carry
    // the broad hills, which would otherwise be shaded twice.
    Field detail = boxBlur(h, 6, 2, false);
    for (std::size_t i = 0; i < h.v.size(); ++i) detail.v[i] = h.v[i] - detail.v[i];
    const Bytes albedoJpg = encodeJpeg(albedo, 90);
    const Bytes normalPng = encodePngRgb(normalMap(detail, 2.0f, false), 6);
    const Bytes package = zipPackage({{"DefaultMaterial_Albedo.jpg", albedoJpg}, {"1024x1024_normalmap.png", normalPng}});
    writeFile(packageFile, package.data(), package.size());
}

} // namespace assetgen
