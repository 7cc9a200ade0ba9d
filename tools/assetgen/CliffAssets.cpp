// The menu backdrop's cliff: a limestone ridge seen from the front by the menu camera. The shape is
// designed where the backdrop shows it (the menu scene turns the model by (-pi/2.2, 0, pi/4) and
// scales it by 60) and then carried back into model space, so the crest rises on the left of the
// view and falls away to the right, where the cypresses stand behind it.
#include "tools/assetgen/GltfWriter.hpp"
#include "tools/assetgen/Noise.hpp"
#include "tools/assetgen/Output.hpp"

#include <array>
#include <cmath>

namespace assetgen {

namespace {

constexpr std::uint32_t kSeed = 0xC11FF00Du;
constexpr int kCols = 320, kRows = 160;      // mesh quads across and down
constexpr float kX0 = -16.0f, kX1 = 16.0f;   // backdrop x range
constexpr float kPi = 3.14159265f;

using V3 = std::array<float, 3>;
V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
V3 normalize(V3 a) {
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return l > 0 ? V3{a[0] / l, a[1] / l, a[2] / l} : V3{0, 1, 0};
}

// Crest height along the backdrop's x: high rocks on the left, low on the right.
float crest(float x) {
    // Broad rise to the left, a few crags, and small broken steps along the edge.
    return 2.6f - 0.3f * x + 1.6f * fbm(x * 0.09f + 3.0f, 0.5f, kSeed, {4, 0.5f}) +
           1.4f * ridged(x * 0.16f, 2.5f, kSeed + 1, {3, 0.5f}) + 0.35f * ridged(x * 0.9f, 4.5f, kSeed + 3, {3, 0.5f});
}
// How far the face juts towards the camera.
float jut(float x) { return 1.4f * fbm(x * 0.11f, 7.5f, kSeed + 2, {3, 0.5f}); }

// Profile across the ridge as (dz, dy) from the crest, from the back foot over the crest down the face.
struct Profile {
    std::vector<std::array<float, 2>> points;  // kRows + 1 samples at equal arc length
    std::vector<float> upness;                 // how much each sample faces the sky (0..1)
    float length = 0;
};

Profile makeProfile() {
    const std::vector<std::array<float, 2>> ctrl = {
        {-11.0f, -10.0f}, {-6.0f, -4.2f}, {-2.6f, -1.0f}, {-0.8f, -0.15f}, {0.0f, 0.0f},
        {0.7f, -0.5f}, {1.3f, -2.4f}, {1.8f, -5.5f}, {2.3f, -9.5f}, {2.6f, -14.0f}, {3.6f, -24.0f}};
    std::vector<std::array<float, 2>> dense;
    for (std::size_t s = 0; s + 1 < ctrl.size(); ++s) {
        const auto& p0 = ctrl[s == 0 ? 0 : s - 1];
        const auto& p1 = ctrl[s];
        const auto& p2 = ctrl[s + 1];
        const auto& p3 = ctrl[std::min(s + 2, ctrl.size() - 1)];
        for (int k = 0; k < 64; ++k) {
            const float t = k / 64.0f, t2 = t * t, t3 = t2 * t;
            std::array<float, 2> p;
            for (int c = 0; c < 2; ++c)
                p[c] = 0.5f * (2 * p1[c] + (-p0[c] + p2[c]) * t + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2 +
                               (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t3);
            dense.push_back(p);
        }
    }
    dense.push_back(ctrl.back());
    std::vector<float> arc(dense.size(), 0.0f);
    for (std::size_t i = 1; i < dense.size(); ++i)
        arc[i] = arc[i - 1] + std::hypot(dense[i][0] - dense[i - 1][0], dense[i][1] - dense[i - 1][1]);
    Profile p;
    p.length = arc.back();
    std::size_t j = 0;
    for (int r = 0; r <= kRows; ++r) {
        const float target = p.length * r / kRows;
        while (j + 2 < arc.size() && arc[j + 1] < target) ++j;
        const float t = std::clamp((target - arc[j]) / std::max(1e-6f, arc[j + 1] - arc[j]), 0.0f, 1.0f);
        const std::array<float, 2> q = {dense[j][0] + (dense[j + 1][0] - dense[j][0]) * t,
                                        dense[j][1] + (dense[j + 1][1] - dense[j][1]) * t};
        p.points.push_back(q);
        const float tz = dense[j + 1][0] - dense[j][0], ty = dense[j + 1][1] - dense[j][1];
        const float len = std::hypot(tz, ty);
        // The outward normal of the (z, y) profile is (ty, -tz) rotated to face up/out: (−ty, tz)·(0,1).
        p.upness.push_back(len > 0 ? std::clamp(std::fabs(tz) / len, 0.0f, 1.0f) : 1.0f);
    }
    return p;
}

// Backdrop space to model space: undo scale 60 and the rotation Rx(-pi/2.2) * Rz(pi/4).
V3 toModel(V3 s, bool isDirection) {
    const float ax = -kPi / 2.2f, az = kPi / 4.0f;
    // Inverse of Rx: rotate by -ax about x.
    const float cx = std::cos(-ax), sx = std::sin(-ax);
    V3 a = {s[0], cx * s[1] - sx * s[2], sx * s[1] + cx * s[2]};
    const float cz = std::cos(-az), sz = std::sin(-az);
    V3 b = {cz * a[0] - sz * a[1], sz * a[0] + cz * a[1], a[2]};
    if (!isDirection)
        for (float& v : b) v /= 60.0f;
    return b;
}

// Rock relief at a texture coordinate, in backdrop units; also tells how high in the strata it lies.
struct Relief {
    const Profile& profile;
    std::vector<float> crestTable;  // crest height at 8192 steps across u
    explicit Relief(const Profile& p) : profile(p), crestTable(8192) {
        for (int i = 0; i < 8192; ++i) crestTable[i] = crest(kX0 + (kX1 - kX0) * i / 8191.0f);
    }
    float strataY(float u, float v) const {
        const int c = std::clamp(int(u * 8191.0f + 0.5f), 0, 8191);
        const int r = std::clamp(int(v * kRows), 0, kRows);
        return crestTable[c] + profile.points[r][1];
    }
    float height(float u, float v) const {
        const float x = u * 32.0f, y = v * profile.length;
        const float sy = strataY(u, v);
        const float warp = 0.35f * fbm(x * 0.3f, y * 0.3f, kSeed + 10, {3, 0.5f});
        const float bands = std::sin((sy + warp) * 2.4f);
        const float ledges = smoothstep(-0.2f, 0.6f, bands) * 0.18f;
        const float cracks = std::pow(ridged(x * 0.55f, y * 0.22f, kSeed + 11, {4, 0.55f}), 3.0f) * -0.28f;
        const float lumps = fbm(x * 1.2f, y * 1.2f, kSeed + 12, {5, 0.55f}) * 0.22f;
        return ledges + cracks + lumps;
    }
};

MeshData cliffMesh(const Profile& prof) {
    const int nx = kCols + 1, ny = kRows + 1;
    std::vector<V3> pos(std::size_t(nx) * ny);
    std::vector<float> uv(std::size_t(nx) * ny * 2);
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            const float u = c / float(kCols), v = r / float(kRows);
            const float x = kX0 + (kX1 - kX0) * u;
            const auto& p = prof.points[r];
            pos[std::size_t(r) * nx + c] = {x, crest(x) + p[1], p[0] + jut(x) * smoothstep(-1.0f, 0.5f, p[0])};
            uv[(std::size_t(r) * nx + c) * 2] = u;
            uv[(std::size_t(r) * nx + c) * 2 + 1] = v;
        }
    // Large rock masses that the textures alone could not give the silhouette.
    std::vector<V3> nrm(pos.size());
    auto gridNormals = [&] {
        for (int r = 0; r < ny; ++r)
            for (int c = 0; c < nx; ++c) {
                const V3 du = sub(pos[std::size_t(r) * nx + std::min(c + 1, nx - 1)], pos[std::size_t(r) * nx + std::max(c - 1, 0)]);
                const V3 dv = sub(pos[std::size_t(std::min(r + 1, ny - 1)) * nx + c], pos[std::size_t(std::max(r - 1, 0)) * nx + c]);
                nrm[std::size_t(r) * nx + c] = normalize(cross(dv, du));
            }
    };
    gridNormals();
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            const std::size_t i = std::size_t(r) * nx + c;
            const float x = pos[i][0], y = r / float(kRows) * prof.length;
            // Blocky rock masses: stepped ridged noise gives ledges and overhang-like bulges.
            const float blocks = std::floor(ridged(x * 0.45f, y * 0.3f, kSeed + 22, {3, 0.5f}) * 4.0f) / 4.0f;
            const float d = 0.8f * fbm(x * 0.35f, y * 0.35f, kSeed + 20, {4, 0.5f}) +
                            0.35f * ridged(x * 0.8f, y * 0.5f, kSeed + 21, {3, 0.5f}) + 0.45f * blocks;
            for (int k = 0; k < 3; ++k) pos[i][k] += nrm[i][k] * d;
        }
    gridNormals();

    MeshData m;
    m.nodeName = "instance_mesh";
    m.edgebreaker = true;
    for (std::size_t i = 0; i < pos.size(); ++i) {
        const V3 p = toModel(pos[i], false), n = toModel(nrm[i], true);
        m.positions.insert(m.positions.end(), p.begin(), p.end());
        m.normals.insert(m.normals.end(), n.begin(), n.end());
    }
    m.texcoords = std::move(uv);
    for (std::uint32_t r = 0; r < std::uint32_t(kRows); ++r)
        for (std::uint32_t c = 0; c < std::uint32_t(kCols); ++c) {
            const std::uint32_t a = r * nx + c, b = a + 1, d = a + nx, e = d + 1;
            m.indices.insert(m.indices.end(), {a, b, d, b, e, d});
        }
    return m;
}

} // namespace

void generateCliff(Output& out) {
    const Profile prof = makeProfile();
    const Relief relief(prof);
    {
        MeshData mesh = cliffMesh(prof);
        // Winding must agree with the normals (outwards, towards the camera); flip if not.
        const auto& p = mesh.positions;
        const auto& n = mesh.normals;
        const std::uint32_t a = mesh.indices[0], b = mesh.indices[1], c = mesh.indices[2];
        const V3 pa{p[a * 3], p[a * 3 + 1], p[a * 3 + 2]}, pb{p[b * 3], p[b * 3 + 1], p[b * 3 + 2]},
            pc{p[c * 3], p[c * 3 + 1], p[c * 3 + 2]};
        const V3 fn = cross(sub(pb, pa), sub(pc, pa));
        if (fn[0] * n[a * 3] + fn[1] * n[a * 3 + 1] + fn[2] * n[a * 3 + 2] < 0)
            for (std::size_t i = 0; i < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
        out.put("/assets/maincliff-Bnq6fqMR.gltf", encodeGltf(mesh));
    }

    constexpr int kMap = 4096;
    StepTimer t1("cliff relief");
    Field h(kMap, kMap);
    parallelRows(kMap, [&](int y) {
        for (int x = 0; x < kMap; ++x) h.at(x, y) = relief.height(x / float(kMap - 1), y / float(kMap - 1));
    });
    // One texel is 32/4096 backdrop units wide; slopes are measured in those units.
    StepTimer t2("cliff normal");
    out.put("/assets/mainmenucliff_Normal-CTBqz8nE.png", encodePngRgb(normalMap(h, kMap / 32.0f, false)));
    StepTimer t3("cliff ao");
    const Field ao = cavityOcclusion(h, {3, 12, 40}, 60.0f, false);
    out.put("/assets/mainmenucliff_AO-BlAMXWOD.png", encodePngRgb(grey(ao)));

    StepTimer t4("cliff albedo");
    constexpr int kAlbedo = 8192;
    Field grain(512, 512), lichen(512, 512);
    parallelRows(512, [&](int y) {
        for (int x = 0; x < 512; ++x) {
            grain.at(x, y) = fbm(x / 8.0f, y / 8.0f, kSeed + 30, {3, 0.6f, 64});
            lichen.at(x, y) = fbm(x / 48.0f, y / 48.0f, kSeed + 31, {4, 0.55f, 10});
        }
    });
    Field streaks(512, 512);
    parallelRows(512, [&](int y) {
        for (int x = 0; x < 512; ++x) streaks.at(x, y) = fbm(x / 6.0f, y / 96.0f, kSeed + 32, {4, 0.5f, 85});
    });
    // Limestone: cream and grey beds with warm ochre layers, rain streaks down the face, dark
    // cracks, lichen, and soil with dry grass where the rock faces the sky.
    const Rgb cream = hex(0xcfc3ad), grey = hex(0x9a9488), warm = hex(0xb8976f), ochre = hex(0xa9763f), dark = hex(0x4f4538);
    const Rgb stain = hex(0x6e665a), lichenC = hex(0x8d9168), soil = hex(0x7c6a48), grass = hex(0x77803f);
    RgbImage img(kAlbedo, kAlbedo);
    const float toMap = float(kMap - 1) / float(kAlbedo - 1);
    parallelRows(kAlbedo, [&](int y) {
        std::uint8_t* p = img.row(y);
        const float v = y / float(kAlbedo - 1);
        const int row = std::clamp(int(v * kRows + 0.5f), 0, kRows);
        const float up = prof.upness[row];
        for (int x = 0; x < kAlbedo; ++x, p += 3) {
            const float u = x / float(kAlbedo - 1);
            const float g = grain.wrapped(x, y) * 0.6f + grain.wrapped(x / 5, y / 5) * 0.4f;
            const float sy = relief.strataY(u, v) + g * 0.12f;
            const float bed = 0.5f + 0.5f * std::sin(sy * 1.7f) * std::sin(sy * 0.43f + 1.0f);
            Rgb c = mix(cream, grey, bed);
            c = mix(c, warm, smoothstep(0.3f, 0.8f, std::sin(sy * 0.61f + 2.0f)) * 0.6f);
            c = mix(c, ochre, smoothstep(0.75f, 0.95f, std::sin(sy * 0.29f + 0.5f)) * 0.45f);
            const float face = 1.0f - up;
            c = mix(c, stain, smoothstep(0.05f, 0.45f, streaks.wrapped(x / 16, y / 16)) * face * 0.55f);
            const float hv = h.sample(x * toMap, y * toMap);
            c = mix(c, dark, smoothstep(-0.04f, -0.22f, hv) * 0.8f);
            c = mix(c, lichenC, smoothstep(0.2f, 0.5f, lichen.wrapped(x / 4, y / 4)) * 0.4f);
            const float top = smoothstep(0.55f, 0.85f, up + 0.35f * lichen.wrapped(x / 2, y / 2) + g * 0.1f);
            c = mix(c, mix(soil, grass, smoothstep(-0.2f, 0.3f, lichen.wrapped(x, y))), top * 0.9f);
            put(p, scale(c, 0.88f + g * 0.24f));
        }
    });
    out.put("/assets/mainmenucliff_Albedo-u4wL1cFc.jpg", encodeJpeg(img, 85));
}

} // namespace assetgen
