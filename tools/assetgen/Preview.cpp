// assetpreview: draws the menu backdrop's cliff, cypresses and distant world as the menu camera
// frames them (orthographic, from (0, 8, 24) looking along -z at 102 pixels per unit), with plain
// Lambert light from the backdrop's sun, so the generated models can be judged without the game.
//
//   assetpreview <generated asset root> <out.png> [width height]
#include "engine/assets/Image.hpp"
#include "engine/assets/Model.hpp"
#include "tools/assetgen/FileWriters.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace {

using V3 = std::array<float, 3>;
using M3 = std::array<float, 9>;  // row-major

// The result must start at zero because the loops add into it. mul(a, b) applies b to a vector
// first, then a.
M3 mul(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}
V3 apply(const M3& m, V3 v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}
M3 rotX(float a) { return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}; }
M3 rotY(float a) { return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)}; }
M3 rotZ(float a) { return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}; }
// Turns a vector about z first, then y, then x. Changing the order changes the pose.
M3 euler(float x, float y, float z) { return mul(mul(rotX(x), rotY(y)), rotZ(z)); }

// One scale for all axes keeps angles intact, so draw can turn normals with r alone.
struct Transform {  // p' = r * (s * p) + t
    M3 r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float s = 1;
    V3 t{0, 0, 0};
    V3 point(V3 p) const {
        V3 q = apply(r, {p[0] * s, p[1] * s, p[2] * s});
        return {q[0] + t[0], q[1] + t[1], q[2] + t[2]};
    }
};
// parent * child
Transform compose(const Transform& parent, const Transform& child) {
    Transform out;
    out.r = mul(parent.r, child.r);
    out.s = parent.s * child.s;
    // The child's offset passes through the parent's scale, rotation and offset, so the combined
    // transform equals applying the child and then the parent.
    out.t = parent.point(child.t);
    return out;
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns a copy of the node's first primitive, because the decoded model is local and ends with
// this call. Decoding errors and an unknown node name become exceptions that name the file.
assets::Primitive loadMesh(const std::string& path, const char* node) {
    auto m = assets::decodeGltf(readAll(path));
    if (auto* e = std::get_if<assets::ModelError>(&m)) throw std::runtime_error(path + ": " + e->message);
    const assets::Mesh* mesh = std::get<assets::Model>(m).meshOf(node);
    if (!mesh) throw std::runtime_error(path + ": no node " + node);
    return mesh->primitives.at(0);
}

assets::Image loadImage(const std::string& path) {
    auto img = assets::decodeImage(readAll(path));
    if (auto* e = std::get_if<assets::DecodeError>(&img)) throw std::runtime_error(path + ": " + e->message);
    // Moving out of the variant avoids copying the pixels.
    return std::get<assets::Image>(std::move(img));
}

// A software rasteriser's colour and depth buffers. Depth starts at the largest float, so the
// first surface to reach a pixel is kept, and it carries over between draw calls so that separate
// models hide each other correctly.
struct Canvas {
    int w, h;
    float zoom;
    V3 camera;
    assetgen::RgbImage image;
    std::vector<float> depth;
    Canvas(int width, int height, float z, V3 cam)
        : w(width), h(height), zoom(z), camera(cam), image(width, height),
          depth(std::size_t(width) * height, std::numeric_limits<float>::max()) {}

    // Projects each triangle, walks the pixels of its bounding box and, for those inside and
    // nearest, writes the texture colour times the light. Triangles of either winding are drawn.
    // The flat flag selects one normal per face instead of the blended vertex normals.
    void draw(const assets::Primitive& p, const Transform& t, const assets::Image& tex, bool flat) {
        const V3 sun = [] { V3 s{0, 1024, -512}; float l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
                            return V3{s[0] / l, s[1] / l, s[2] / l}; }();
        // Vertices are transformed once up front, since triangles share them.
        std::vector<V3> world(p.vertexCount());
        for (std::size_t i = 0; i < world.size(); ++i) world[i] = t.point({p.positions[i * 3], p.positions[i * 3 + 1], p.positions[i * 3 + 2]});
        // Adding to f, rather than subtracting from the unsigned size, keeps an empty index list
        // from wrapping round. An incomplete last triangle is skipped.
        for (std::size_t f = 0; f + 2 < p.indices.size(); f += 3) {
            const std::uint32_t id[3] = {p.indices[f], p.indices[f + 1], p.indices[f + 2]};
            float sx[3], sy[3], sz[3];
            for (int k = 0; k < 3; ++k) {
                const V3& q = world[id[k]];
                // At 1920 x 1080 with zoom 102 and the camera at (0, 8, 24), the point (1, 9, -3)
                // lands at x 1062, y 438 with depth 27. The y term is subtracted because image
                // rows run downwards.
                sx[k] = (q[0] - camera[0]) * zoom + w * 0.5f;
                sy[k] = h * 0.5f - (q[1] - camera[1]) * zoom;
                sz[k] = camera[2] - q[2];
            }
            // Twice the signed area; its sign follows the winding. The weights below divide by the
            // same value, so they are positive inside for both windings. Near-zero areas are
            // skipped to avoid dividing by zero.
            const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            if (std::fabs(area) < 1e-12f) continue;
            V3 faceN;
            {
                const V3 &a = world[id[0]], &b = world[id[1]], &c = world[id[2]];
                const V3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                faceN = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
                const float l = std::sqrt(faceN[0] * faceN[0] + faceN[1] * faceN[1] + faceN[2] * faceN[2]);
                if (l > 0) for (float& v : faceN) v /= l;
                if (faceN[2] < 0) for (float& v : faceN) v = -v;  // seen from the camera side, as flat shading does
            }
            // Clamping to the canvas leaves an empty range for a triangle wholly off screen, so
            // the loops do not run.
            const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]})))), x1 = std::min(w - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
            const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]})))), y1 = std::min(h - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    // Samples at the pixel's centre.
                    const float px = x + 0.5f, py = y + 0.5f;
                    // Each weight is the area opposite a corner over the whole: 1 at that corner,
                    // 0 on the far edge. The third is the remainder, so they add up to 1.
                    const float b0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                    const float b1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                    const float b2 = 1 - b0 - b1;
                    // A weight of exactly 0 counts as inside, so neighbouring triangles leave no
                    // gap along a shared edge.
                    if (b0 < 0 || b1 < 0 || b2 < 0) continue;
                    // Straight interpolation is exact because the projection is orthographic. At
                    // equal depth the surface drawn first stays.
                    const float z = b0 * sz[0] + b1 * sz[1] + b2 * sz[2];
                    float& d = depth[std::size_t(y) * w + x];
                    if (z >= d) continue;
                    d = z;
                    V3 n = faceN;
                    if (!flat && !p.normals.empty()) {
                        V3 m{0, 0, 0};
                        const float b[3] = {b0, b1, b2};
                        for (int k = 0; k < 3; ++k)
                            for (int c = 0; c < 3; ++c) m[c] += b[k] * p.normals[id[k] * 3 + c];
                        // The blended normal is still in model space, so it is rotated like the
                        // mesh. Blending shortens it, hence the new normalisation.
                        n = apply(t.r, m);
                        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                        if (l > 0) for (float& v : n) v /= l;
                    }
                    float u = 0, v = 0;
                    for (int k = 0; k < 3; ++k) {
                        const float bk = k == 0 ? b0 : (k == 1 ? b1 : b2);
                        u += bk * p.texcoords[id[k] * 2];
                        v += bk * p.texcoords[id[k] * 2 + 1];
                    }
                    // Picks the nearest texel without repeating the texture. On a 1024-pixel side,
                    // u = 1 gives 1024, which the clamp brings back to 1023.
                    const int tx = std::clamp(int(u * tex.width), 0, tex.width - 1), ty = std::clamp(int(v * tex.height), 0, tex.height - 1);
                    // Steps by the image's channel count but reads three values, so the texture
                    // needs at least three channels.
                    const std::uint8_t* texel = &tex.pixels[(std::size_t(ty) * tex.width + tx) * tex.channels];
                    // A base of 0.35 plus up to 0.9 from the sun. A face turned up gets about
                    // 1.155, while one turned straight at the camera gets only 0.35, because the
                    // sun stands behind the scene.
                    const float light = 0.35f + 0.9f * std::max(0.0f, n[0] * sun[0] + n[1] * sun[1] + n[2] * sun[2]);
                    std::uint8_t* out = image.row(y) + x * 3;
                    const float tint[3] = {1.0f, 0.945f, 0.91f};  // the sun's #fff1e8
                    for (int c = 0; c < 3; ++c) out[c] = assetgen::toByte(texel[c] / 255.0f * light * tint[c]);
                }
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // Width and height must be given together. The exit code is 2 for wrong usage, 1 for a failure
    // and 0 for success.
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: assetpreview <generated asset root> <out.png> [width height]\n");
        return 2;
    }
    try {
        const std::string root = std::string(argv[1]) + "/assets/";
        const int w = argc == 5 ? std::atoi(argv[3]) : 1920, h = argc == 5 ? std::atoi(argv[4]) : 1080;
        // Zoom follows the height, so 540 rows use 51 pixels per unit and show the same vertical
        // extent. A wider picture shows more at the sides.
        Canvas canvas(w, h, 102.0f * h / 1080.0f, {0, 8, 24});
        // Has to run before the models are drawn. It leaves the depth untouched, so everything
        // drawn later covers it.
        for (int y = 0; y < h; ++y)  // the warm backdrop wall
            for (int x = 0; x < w; ++x) assetgen::put(canvas.image.row(y) + x * 3, assetgen::hex(0xe9a45e));

        const float pi = 3.14159265f;
        Transform cliff;
        // Turns the model 45 degrees about z, then tips it back about 82 degrees about x.
        cliff.r = euler(-pi / 2.2f, 0, pi / 4);
        cliff.s = 60;
        canvas.draw(loadMesh(root + "maincliff-Bnq6fqMR.gltf", "instance_mesh"), cliff,
                    loadImage(root + "mainmenucliff_Albedo-u4wL1cFc.jpg"), false);

        // Loaded once and drawn twice with different placements.
        const auto cypress = loadMesh(root + "cypresstree_00c-DTT0QiDb.gltf", "instance_mesh");
        const auto cypressTex = loadImage(root + "Material.001_Albedo-BFX48ARt.jpg");
        Transform tree;
        // Stands the model upright by turning its +z axis to +y. Both trees share this pose and
        // scale.
        tree.r = rotX(-pi / 2);
        tree.s = 4;
        Transform g1;
        // Puts the first tree's origin at x 1368, y 1254 in the default picture, below its last
        // row, so only parts above that point can show.
        g1.t = {4, 1, -3};
        Transform g2;
        g2.t = {1, -2, -6};
        g2.r = rotY(pi / 3);
        canvas.draw(cypress, compose(g1, tree), cypressTex, false);
        canvas.draw(cypress, compose(g2, tree), cypressTex, false);

        Transform worldGroup;
        // In an orthographic view distance does not shrink anything, so this scale alone sets the
        // apparent size; the -96 in z only puts the world behind the rest.
        worldGroup.s = 0.05f;
        worldGroup.t = {0, 1.5f, -96};
        worldGroup.r = euler(0.16f, 2, 0);
        Transform worldMesh;
        // This offset is in the group's units: scaled by 0.05 it becomes (25.6, -7.65, -25.6),
        // which the group then rotates and moves.
        worldMesh.t = {512, -153, -512};
        worldMesh.r = rotX(pi / 2);
        canvas.draw(loadMesh(root + "world_01b-DwRYGxcn.gltf", "world_01"), compose(worldGroup, worldMesh),
                    loadImage(root + "world_01b_Albedo-DzqBMgyE.jpg"), true);

        const auto png = assetgen::encodePngRgb(canvas.image, 6);
        // Writing comes last, so a failed load or draw leaves no new picture behind.
        assetgen::writeFile(argv[2], png.data(), png.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetpreview: %s\n", e.what());
        return 1;
    }
    return 0;
}
