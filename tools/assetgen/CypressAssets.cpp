// The cypress: a slim flame-shaped crown of dark foliage on a short trunk, modelled with +z up
// (the tree's users turn it upright). A triangle soup of exactly 1,000 triangles, each corner its
// own vertex, with smooth normals taken from the shared surface before it is split.
#include "tools/assetgen/GltfWriter.hpp"
#include "tools/assetgen/Noise.hpp"
#include "tools/assetgen/Output.hpp"

#include <array>
#include <cmath>

namespace assetgen {

namespace {

constexpr std::uint32_t kSeed = 0xC0FFEE11u;
constexpr float kPi = 3.14159265f;
constexpr float kBase = -0.0425f, kTop = 1.175f;

using V3 = std::array<float, 3>;

struct Lathe {
    int segments, rows;
    std::vector<V3> pos, nrm;
    std::vector<std::array<float, 2>> uv;
    V3& p(int r, int s) { return pos[std::size_t(r) * (segments + 1) + s]; }
};

V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
V3 normalize(V3 a) {
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return l > 0 ? V3{a[0] / l, a[1] / l, a[2] / l} : V3{0, 0, 1};
}

// A surface of revolution about z: radius(t) and z(t) for t in [0, 1] from bottom to top; the
// texture's v runs from v0 (top) to v1 (bottom).
template <class R, class Z>
Lathe lathe(int segments, int rows, R radius, Z height, float v0, float v1, std::uint32_t seed) {
    Lathe l{segments, rows, {}, {}, {}};
    for (int r = 0; r <= rows; ++r) {
        const float t = r / float(rows);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * s / segments;
            // Foliage tufts: the radius swells and shrinks around and along the crown.
            const float tuft = 1.0f + 0.12f * gradientNoise(s * 0.9f, t * 14.0f, seed, segments);
            const float rad = radius(t) * (s == segments ? 1.0f + 0.12f * gradientNoise(0.0f, t * 14.0f, seed, segments) : tuft);
            l.pos.push_back({rad * std::cos(a), rad * std::sin(a), height(t)});
            l.uv.push_back({s / float(segments), v1 + (v0 - v1) * t});
        }
    }
    l.nrm.resize(l.pos.size());
    for (int r = 0; r <= rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            const int sp = s == segments ? 1 : s + 1, sm = s == 0 ? segments - 1 : s - 1;
            const V3 du = sub(l.p(r, sp), l.p(r, sm));
            const V3 dv = sub(l.p(std::min(r + 1, rows), s), l.p(std::max(r - 1, 0), s));
            l.nrm[std::size_t(r) * (segments + 1) + s] = normalize(cross(du, dv));
        }
    return l;
}

void emit(MeshData& m, V3 p, V3 n, std::array<float, 2> uv) {
    m.positions.insert(m.positions.end(), p.begin(), p.end());
    m.normals.insert(m.normals.end(), n.begin(), n.end());
    m.texcoords.insert(m.texcoords.end(), uv.begin(), uv.end());
    m.indices.push_back(std::uint32_t(m.indices.size()));
}

void emitLathe(MeshData& m, Lathe& l) {
    const int w = l.segments + 1;
    for (int r = 0; r < l.rows; ++r)
        for (int s = 0; s < l.segments; ++s) {
            const std::size_t a = std::size_t(r) * w + s, b = a + 1, c = a + w, d = c + 1;
            for (std::size_t i : {a, b, d, a, d, c}) emit(m, l.pos[i], l.nrm[i], l.uv[i]);
        }
}

// A fan closing one ring of the lathe at `apex`.
void emitCap(MeshData& m, Lathe& l, int ring, V3 apex, V3 apexNormal, std::array<float, 2> apexUv, bool up) {
    const int w = l.segments + 1;
    for (int s = 0; s < l.segments; ++s) {
        const std::size_t a = std::size_t(ring) * w + s, b = a + 1;
        if (up) {
            emit(m, l.pos[a], l.nrm[a], l.uv[a]); emit(m, l.pos[b], l.nrm[b], l.uv[b]); emit(m, apex, apexNormal, apexUv);
        } else {
            emit(m, l.pos[b], l.nrm[b], l.uv[b]); emit(m, l.pos[a], l.nrm[a], l.uv[a]); emit(m, apex, apexNormal, apexUv);
        }
    }
}

MeshData cypressMesh() {
    MeshData m;
    m.nodeName = "instance_mesh";
    // Crown: 20 segments x 22 rows + two caps = 920 triangles; trunk: 10 x 4 = 80. Total 1,000.
    const float crownBottom = 0.16f, crownTop = kTop - 0.02f;
    Lathe crown = lathe(20, 22,
        [](float t) { return 0.105f * std::pow(std::max(0.0f, std::sin(kPi * (0.08f + 0.92f * std::pow(t, 0.7f)))), 0.75f) + 0.012f; },
        [&](float t) { return crownBottom + (crownTop - crownBottom) * t; }, 0.0f, 0.78f, kSeed);
    emitLathe(m, crown);
    emitCap(m, crown, 22, {0, 0, kTop}, {0, 0, 1}, {0.5f, 0.0f}, true);
    emitCap(m, crown, 0, {0, 0, crownBottom - 0.01f}, {0, 0, -1}, {0.5f, 0.78f}, false);
    Lathe trunk = lathe(10, 4, [](float t) { return 0.032f - 0.012f * t; },
                        [&](float t) { return kBase + (crownBottom + 0.05f - kBase) * t; }, 0.82f, 1.0f, kSeed + 1);
    emitLathe(m, trunk);
    return m;
}

} // namespace

void generateCypress(Output& out) {
    out.put("/assets/cypresstree_00c-DTT0QiDb.gltf", encodeGltf(cypressMesh()));

    // Texture: rows 0..0.8 foliage (top of the crown at v = 0), 0.8..1 bark.
    constexpr int kSize = 512;
    Field h(kSize, kSize);
    parallelRows(kSize, [&](int y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = x / float(kSize), v = y / float(kSize);
            if (v < 0.8f) {
                // Overlapping scale-like sprays of foliage, periodic across u so the seam closes.
                const float sprays = ridged(u * 10.0f, v * 28.0f, kSeed + 2, {4, 0.55f, 10});
                const float needles = gradientNoise(u * 96.0f, v * 160.0f, kSeed + 3, 96) * 0.25f;
                h.at(x, y) = sprays + needles;
            } else {
                const float ridges = std::sin(u * 2.0f * kPi * 18.0f + 2.5f * fbm(u * 8.0f, v * 30.0f, kSeed + 4, {3, 0.5f, 8}));
                h.at(x, y) = 0.3f * ridges + 0.2f * fbm(u * 32.0f, v * 64.0f, kSeed + 5, {3, 0.5f, 32});
            }
        }
    });
    RgbImage albedo(kSize, kSize);
    const Rgb deep = hex(0x14261a), leaf = hex(0x26442a), tip = hex(0x4a6b3a), bark = hex(0x5a4331), barkDark = hex(0x33261c);
    parallelRows(kSize, [&](int y) {
        std::uint8_t* p = albedo.row(y);
        for (int x = 0; x < kSize; ++x, p += 3) {
            const float v = y / float(kSize), hv = h.at(x, y);
            Rgb c = v < 0.8f ? mix(mix(deep, leaf, smoothstep(0.15f, 0.5f, hv)), tip, smoothstep(0.55f, 0.85f, hv))
                             : mix(barkDark, bark, smoothstep(-0.3f, 0.3f, hv));
            put(p, c);
        }
    });
    out.put("/assets/Material.001_Albedo-BFX48ARt.jpg", encodeJpeg(albedo, 90));
    out.put("/assets/Material.001_Normal-CWlgXGLt.png", encodePngRgb(normalMap(h, 3.0f, true), 9));
    out.put("/assets/Material.001_AO-CHgD3xve.png", encodePngRgb(grey(cavityOcclusion(h, {2, 6, 16}, 2.5f, true)), 9));
}

} // namespace assetgen
