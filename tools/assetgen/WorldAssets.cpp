// The world map: one height field (4096 x 4096 texels over the 1024 x 1024 grid) from which the
// mesh, the albedo, the normal map and the ambient occlusion are all derived, so coasts, hills and
// mountains line up in every layer.
#include "tools/assetgen/GltfWriter.hpp"
#include "tools/assetgen/Noise.hpp"
#include "tools/assetgen/Output.hpp"

#include <cmath>

namespace assetgen {

namespace {

constexpr int kGrid = 1024;      // mesh vertices per side
constexpr int kField = 4096;     // height texels per side
constexpr int kCoarse = 512;     // resolution of the smooth, large-scale layers
constexpr float kLow = -28.3f;   // deepest sea floor
constexpr float kHigh = 71.1f;   // highest peak
constexpr std::uint32_t kSeed = 0x57A7E001u;

struct Layers {
    Field continent;  // > 0 on land
    Field mountains;  // where ranges rise (0..1)
    Field warpX, warpY;
};

Layers coarseLayers() {
    Layers l{Field(kCoarse, kCoarse), Field(kCoarse, kCoarse), Field(kCoarse, kCoarse), Field(kCoarse, kCoarse)};
    parallelRows(kCoarse, [&](int y) {
        for (int x = 0; x < kCoarse; ++x) {
            const float px = x / float(kCoarse - 1), py = y / float(kCoarse - 1);
            const float wx = px + 0.07f * fbm(px * 3.0f, py * 3.0f, kSeed + 1, {4, 0.5f});
            const float wy = py + 0.07f * fbm(px * 3.0f + 5.2f, py * 3.0f + 1.3f, kSeed + 2, {4, 0.5f});
            const float dx = wx - 0.5f, dy = wy - 0.52f;
            const float r = std::sqrt(dx * dx * 1.1f + dy * dy) * 2.0f;
            const float n = fbm(wx * 2.3f + 3.1f, wy * 2.3f + 7.7f, kSeed + 3, {6, 0.52f});
            l.continent.at(x, y) = n * 0.85f + 0.42f - r * r * 0.75f;
            l.mountains.at(x, y) = smoothstep(-0.12f, 0.3f, fbm(wx * 1.8f + 9.0f, wy * 1.8f, kSeed + 4, {3, 0.5f}));
            l.warpX.at(x, y) = wx;
            l.warpY.at(x, y) = wy;
        }
    });
    return l;
}

// Raw heights, before they are mapped into the world's range: negative at sea, positive on land.
Field rawHeights() {
    const Layers l = coarseLayers();
    Field h(kField, kField);
    const float s = float(kCoarse - 1) / float(kField - 1);
    parallelRows(kField, [&](int y) {
        for (int x = 0; x < kField; ++x) {
            const float cx = x * s, cy = y * s;
            const float c = l.continent.sample(cx, cy);
            const float wx = l.warpX.sample(cx, cy), wy = l.warpY.sample(cx, cy);
            const float land = smoothstep(-0.02f, 0.3f, c);
            const float m = ridged(wx * 6.0f, wy * 6.0f, kSeed + 5, {7, 0.5f});
            const float mountain = m * std::sqrt(m) * 1.5f * l.mountains.sample(cx, cy) * smoothstep(0.04f, 0.3f, c);
            const float hills = (fbm(wx * 10.0f, wy * 10.0f, kSeed + 6, {5, 0.5f}) * 0.5f + 0.5f) * 0.26f * land;
            const float plains = smoothstep(0.0f, 0.5f, c) * 0.08f;
            h.at(x, y) = c > 0.0f ? 0.004f + plains + hills + mountain : c * 0.6f;
        }
    });
    return h;
}

// Maps sea depths onto kLow..0 and land onto 0..kHigh, using the extremes at the mesh's vertices,
// so the mesh spans exactly the world's height range and the coastline stays at height 0.
void mapToWorldRange(Field& h) {
    float lo = 0.0f, hi = 0.0f;
    const float step = float(kField - 1) / float(kGrid - 1);
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            const float v = h.sample(i * step, j * step);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    for (float& v : h.v) v = v < 0.0f ? v * (kLow / lo) : v * (kHigh / hi);
}

MeshData worldMesh(const Field& h) {
    MeshData m;
    m.nodeName = "world_01";
    m.edgebreaker = true;
    m.positions.resize(std::size_t(kGrid) * kGrid * 3);
    m.texcoords.resize(std::size_t(kGrid) * kGrid * 2);
    const float step = float(kField - 1) / float(kGrid - 1);
    parallelRows(kGrid, [&](int j) {
        for (int i = 0; i < kGrid; ++i) {
            const std::size_t v = std::size_t(j) * kGrid + i;
            // The world places this mesh at (512, -153, -512) turned a quarter about x, so model
            // (x, y, z) lands at (x + 512, -z - 153, y - 512).
            m.positions[v * 3 + 0] = float(i - (kGrid - 1));
            m.positions[v * 3 + 1] = float(j);
            m.positions[v * 3 + 2] = -h.sample(i * step, j * step) - 153.0f;
            m.texcoords[v * 2 + 0] = i / float(kGrid - 1);
            m.texcoords[v * 2 + 1] = j / float(kGrid - 1);
        }
    });
    m.indices.reserve(std::size_t(kGrid - 1) * (kGrid - 1) * 6);
    for (std::uint32_t j = 0; j + 1 < kGrid; ++j)
        for (std::uint32_t i = 0; i + 1 < kGrid; ++i) {
            const std::uint32_t a = j * kGrid + i, b = a + 1, c = a + kGrid, d = c + 1;
            // Wound so the faces look up (+y) once placed.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

Rgb landColour(float h, float slope, float moist, float detail, float forest) {
    const Rgb sand = hex(0xd9c794), dryGrass = hex(0xb3a25f), grass = hex(0x6f8b3a), lush = hex(0x4f7a2c);
    const Rgb wood = hex(0x2f4b22), rock = hex(0x8b7d6b), greyRock = hex(0xa39d92), snow = hex(0xf1f1ee);
    Rgb c = mix(dryGrass, mix(grass, lush, smoothstep(0.1f, 0.6f, moist)), smoothstep(-0.3f, 0.3f, moist));
    c = mix(c, wood, smoothstep(0.15f, 0.35f, forest) * smoothstep(40.0f, 22.0f, h) * 0.85f);
    c = mix(sand, c, smoothstep(0.6f, 1.6f, h));
    const float rocky = std::max(smoothstep(20.0f, 32.0f, h + detail * 6.0f), smoothstep(0.45f, 0.9f, slope));
    c = mix(c, mix(rock, greyRock, smoothstep(28.0f, 50.0f, h)), rocky);
    c = mix(c, snow, smoothstep(50.0f, 58.0f, h + detail * 4.0f) * smoothstep(1.4f, 0.7f, slope));
    return scale(c, 0.92f + detail * 0.16f);
}

Rgb seaColour(float h, float detail) {
    const Rgb shallow = hex(0x4a9ea3), mid = hex(0x1f6b86), deep = hex(0x123a5a);
    const float d = -h;
    Rgb c = mix(shallow, mid, smoothstep(0.0f, 4.0f, d));
    c = mix(c, deep, smoothstep(4.0f, 20.0f, d));
    return scale(c, 0.97f + detail * 0.06f);
}

RgbImage worldAlbedo(const Field& h, const Field& slope) {
    constexpr int kSize = 8192;
    // Small tiling layers for moisture, woods and grain: a lookup each instead of noise per pixel.
    Field moist(1024, 1024), forest(1024, 1024), grain(512, 512);
    parallelRows(1024, [&](int y) {
        for (int x = 0; x < 1024; ++x) {
            moist.at(x, y) = fbm(x / 256.0f, y / 256.0f, kSeed + 7, {5, 0.55f, 4});
            forest.at(x, y) = fbm(x / 64.0f, y / 64.0f, kSeed + 8, {4, 0.5f, 16});
        }
    });
    parallelRows(512, [&](int y) {
        for (int x = 0; x < 512; ++x) grain.at(x, y) = fbm(x / 16.0f, y / 16.0f, kSeed + 9, {3, 0.6f, 32});
    });
    RgbImage img(kSize, kSize);
    const float toField = float(kField - 1) / float(kSize - 1);
    parallelRows(kSize, [&](int y) {
        std::uint8_t* p = img.row(y);
        for (int x = 0; x < kSize; ++x, p += 3) {
            const float fx = x * toField, fy = y * toField;
            const float hv = h.sample(fx, fy);
            const float detail = grain.wrapped(x, y) + 0.5f * grain.wrapped(x / 3, y / 3);
            if (hv < 0.0f) {
                put(p, seaColour(hv, detail));
            } else {
                put(p, landColour(hv, slope.sample(fx, fy), moist.wrapped(x / 8, y / 8),
                                  detail, forest.wrapped(x / 4, y / 4) + 0.3f * detail));
            }
        }
    });
    return img;
}

} // namespace

void generateWorld(Output& out) {
    Field h;
    {
        StepTimer t("world heights");
        h = rawHeights();
        mapToWorldRange(h);
    }
    {
        StepTimer t("world mesh");
        out.put("/assets/world_01b-DwRYGxcn.gltf", encodeGltf(worldMesh(h)));
    }

    // One height texel is a quarter of a world unit.
    Field slope(kField, kField);
    parallelRows(kField, [&](int y) {
        for (int x = 0; x < kField; ++x) {
            const float dx = (h.clamped(x + 1, y) - h.clamped(x - 1, y)) * 2.0f;
            const float dy = (h.clamped(x, y + 1) - h.clamped(x, y - 1)) * 2.0f;
            slope.at(x, y) = std::sqrt(dx * dx + dy * dy);
        }
    });
    {
        StepTimer t("world albedo");
        RgbImage albedo = worldAlbedo(h, slope);
        StepTimer t2("world albedo encode");
        out.put("/assets/world_01b_Albedo-DzqBMgyE.jpg", encodeJpeg(albedo, 88));
    }
    StepTimer t3("world normal+ao");

    // The mesh's faces carry the large shapes; the normal map adds what lies between its vertices.
    Field detail = boxBlur(h, 10, 2, false);
    parallelRows(kField, [&](int y) {
        for (int x = 0; x < kField; ++x) detail.at(x, y) = std::max(h.at(x, y), 0.0f) - std::max(detail.at(x, y), 0.0f);
    });
    StepTimer t4("world normal png");
    out.put("/assets/world_01b_Normal-CK1PCR1e.png", encodePngRgb(normalMap(detail, 14.0f, false)));
    StepTimer t5("world ao");
    Field land = h;
    for (float& v : land.v) v = std::max(v, 0.0f);
    out.put("/assets/world_01b_AO-DJnfNIeK.png", encodePngRgb(grey(cavityOcclusion(land, {4, 16, 48}, 4.0f, false))));
}

} // namespace assetgen
