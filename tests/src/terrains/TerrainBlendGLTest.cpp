// The close-up terrain's shading, drawn off-screen with tone mapping and sRGB output off, under a
// hemisphere light of strength pi whose sky and ground colours are chosen so that the screen shows
// either the diffuse colour itself (white / white) or the diffuse colour times how far the normal
// faces the viewer (white / black).
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Light.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/terrains/HexTiling.hpp"
#include "src/terrains/TerrainBlendMaterial.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "tests/support/FreshProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace render;
using game::CameraZoom;
using game::TerrainBlendMaterial;

namespace {

constexpr int kSize = 32;

std::shared_ptr<Texture> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, int side = 1) {
    TextureDesc d;
    d.width = d.height = side;
    for (int i = 0; i < side * side; ++i) d.rgba.insert(d.rgba.end(), {r, g, b, 255});
    return std::make_shared<Texture>(std::move(d));
}

class TerrainBlendGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = std::make_unique<HeadlessContext>(kSize, kSize, 1); }
    static void TearDownTestSuite() { context.reset(); }
    static inline std::unique_ptr<HeadlessContext> context;

    testsupport::FreshProcess fresh;  // the zoom at its default 80, bounds 25 and 160

    // A kSize x kSize plane facing the camera, one pixel per unit; returns what the screen shows.
    Image draw(std::shared_ptr<Material> material, bool groundWhite) {
        Scene scene;
        scene.add(std::make_shared<Mesh>(makePlane(kSize, kSize), std::move(material)));
        auto hemi = std::make_shared<HemisphereLight>();
        hemi->position = {0, 0, 1};
        hemi->intensity = 3.14159265f;
        hemi->groundColor = groundWhite ? glm::vec3(1.0f) : glm::vec3(0.0f);
        scene.add(hemi);
        auto cam = std::make_shared<OrthographicCamera>(
            OrthographicCameraDesc{-kSize / 2.0f, kSize / 2.0f, kSize / 2.0f, -kSize / 2.0f, 0.1f, 100, 1});
        cam->position = {0, 0, 10};
        context->bindScreen();
        renderer.render(scene, *cam, kSize, kSize);
        return context->read();
    }

    Renderer renderer{RendererDesc{.shadows = false, .toneMapping = false, .srgbOutput = false}};
};

// Black far colour (an unread package) under white close grass whose normal texel is
// (0.6, 0.4, 0.2) as stored: the screen shows the colour weight c, and with a black ground
// c x (0.5 + 0.5 n.z), where n.z = mix(1, 0.2, k) for the normal weight k.
TEST_F(TerrainBlendGLTest, ColourAndNormalWeightsFollowTheZoomInput) {
    struct Case {
        const char* name;
        double zoomAfterCreation;  // negative: the zoom never changes after creation
        double colourWeight, normalWeight;
    };
    const Case cases[] = {
        {"raw 80 before any wheel step", -1, 0.8, 1.0},
        {"normalised zoom 0", 25, 0.64, 0.417},
        {"zoom 50", 50, 0.64, 0.571},
        {"normalised zoom 1", 160, 0.8, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraZoom::setZoom(80);
        auto material = std::make_shared<StandardMaterial>();
        material->map = solid(0, 0, 0);
        TerrainBlendMaterial blend(nullptr, {.material = material,
                                             .terrainSize = 1024,
                                             .closeMap = solid(255, 255, 255),
                                             .closeNormalMap = solid(153, 102, 51),
                                             .farMap = material->map,
                                             .farNormalMap = nullptr});
        blend.update();  // an unchanged zoom keeps the raw input
        if (c.zoomAfterCreation >= 0) {
            CameraZoom::setZoom(c.zoomAfterCreation);
            blend.update();
        }
        const double colour = draw(material, true).at(16, 16, 0) / 255.0;
        const double lit = draw(material, false).at(16, 16, 0) / 255.0;
        EXPECT_NEAR(colour, c.colourWeight, 2.0 / 255);
        const double nz = 2 * lit / colour - 1;
        EXPECT_NEAR((1 - nz) / 0.8, c.normalWeight, 0.02);
    }
}

// --- A CPU reference of the tiling's triangle grid and blend weights. ---

struct HexTriangle {
    glm::dvec3 w;
    glm::dvec2 q[3];
};

HexTriangle hexTriangle(glm::dvec2 st) {
    const glm::dvec2 s = st * (2 * std::sqrt(3.0));
    const glm::dvec2 skewed(s.x - 0.57735027 * s.y, 1.15470054 * s.y);
    const glm::dvec2 base = glm::floor(skewed);
    const glm::dvec2 f = skewed - base;
    const double fz = 1 - f.x - f.y;
    const double u = fz <= 0 ? 1 : 0, sgn = 2 * u - 1;
    return {{-fz * sgn, u - f.y * sgn, u - f.x * sgn}, {base + glm::dvec2(u, u), base + glm::dvec2(u, 1 - u), base + glm::dvec2(1 - u, u)}};
}

glm::dvec3 blendWeights(glm::dvec3 w, glm::dvec3 luminance, double gain) {
    glm::dvec3 W;
    for (int i = 0; i < 3; ++i) W[i] = (1 + (luminance[i] - 1) * 0.6) * std::pow(w[i], 7);
    W /= W.x + W.y + W.z;
    if (gain != 0.5) {
        const double k = std::log(1 - gain) / std::log(0.5);
        for (int i = 0; i < 3; ++i)
            W[i] = W[i] < 0.5 ? 0.5 * std::pow(2 * W[i], k) : 1 - 0.5 * std::pow(2 - 2 * W[i], k);
        W /= W.x + W.y + W.z;
    }
    return W;
}

// The shader's weights, written to the screen by a hook, against the reference at the centres of a
// few pixels spread over several triangles of the grid.
TEST_F(TerrainBlendGLTest, HexTilingWeightsMatchTheCpuReference) {
    const glm::dvec3 luminance(0.2, 0.5, 0.9);
    const double stScale = 2;  // st spans 0..2 across the plane: several triangles
    for (double gain : {0.5, 0.8}) {
        SCOPED_TRACE(gain);
        auto material = std::make_shared<StandardMaterial>();
        material->hooks.key = "hexWeightsProbe" + std::to_string(gain);
        material->hooks.declarations = std::string(game::hexTilingGlsl());
        material->hooks.diffuseColor = "vec3 w; vec2 q1, q2, q3; hexTriangle(vUv * " + std::to_string(stScale) +
                                       ", w, q1, q2, q3);\n diffuseColor = vec4(hexBlendWeights(w, vec3(0.2, 0.5, 0.9), " +
                                       std::to_string(gain) + "), 1.0);\n";
        const Image img = draw(material, true);
        for (auto [x, y] : {std::pair{3, 4}, {10, 27}, {16, 16}, {21, 9}, {29, 30}, {7, 19}}) {
            const glm::dvec2 uv((x + 0.5) / kSize, 1 - (y + 0.5) / kSize);
            const glm::dvec3 expected = blendWeights(hexTriangle(uv * stScale).w, luminance, gain);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(img.at(x, y, ch), expected[ch] * 255, 2.0) << "pixel " << x << "," << y << " weight " << ch;
        }
    }
}

// The rest of the sampling: each vertex's turn, centre and random shift. The shift's hash is taken
// in single precision, as the shader takes it: multiplied by 43758, the sine's last bits decide
// the shift, so a hash in double precision would shift the tiles elsewhere.
struct HexVertex {
    double angle;
    glm::dvec2 centre, offset;
};

HexVertex hexVertex(glm::dvec2 q) {
    const double pi = 3.14159265358979;
    double a = std::abs(q.x * q.y) + std::abs(q.x + q.y) + pi;
    a = std::fmod(a, 2 * pi);
    if (a > pi) a -= 2 * pi;
    const glm::dvec2 centre = glm::dvec2(q.x + 0.5 * q.y, 0.8660254 * q.y) / (2 * std::sqrt(3.0));
    const float x = float(q.x), y = float(q.y);
    auto hash = [](float v) {
        const float h = std::sin(v) * 43758.5453f;
        return double(h - std::floor(h));
    };
    return {a, centre, {hash(127.1f * x + 311.7f * y), hash(269.5f * x + 183.3f * y)}};
}

// A texture whose colour tells where in it a sample was taken, smooth and periodic so that
// filtering and wrapping change nothing to speak of: red follows u, green v, blue u - v.
constexpr int kMapSide = 64;
glm::dvec3 mapColour(glm::dvec2 uv) {
    const double tau = 6.283185307179586;
    return {0.5 + 0.35 * std::sin(tau * uv.x), 0.5 + 0.35 * std::sin(tau * uv.y), 0.5 + 0.35 * std::cos(tau * (uv.x - uv.y))};
}

std::shared_ptr<Texture> positionMap() {
    TextureDesc d;
    d.width = d.height = kMapSide;
    d.flipY = false;  // row r holds v = (r + 0.5) / side
    for (int r = 0; r < kMapSide; ++r)
        for (int c = 0; c < kMapSide; ++c) {
            const glm::vec3 srgb = linearToSrgb(glm::vec3(mapColour({(c + 0.5) / kMapSide, (r + 0.5) / kMapSide})));
            for (int ch = 0; ch < 3; ++ch) d.rgba.push_back(std::uint8_t(std::lround(srgb[ch] * 255)));
            d.rgba.push_back(255);
        }
    return std::make_shared<Texture>(std::move(d));
}

// The full hex-tiled sample at st: three turned and shifted samples blended by weight and luminance.
glm::dvec3 hexTileSample(glm::dvec2 st) {
    const HexTriangle t = hexTriangle(st);
    glm::dvec3 samples[3], luminance;
    for (int i = 0; i < 3; ++i) {
        const HexVertex v = hexVertex(t.q[i]);
        const double c = std::cos(v.angle), s = std::sin(v.angle);
        const glm::dvec2 d = st - v.centre;
        samples[i] = mapColour(glm::dvec2(c * d.x + s * d.y, -s * d.x + c * d.y) + v.centre + v.offset);
        luminance[i] = glm::dot(samples[i], glm::dvec3(0.299, 0.587, 0.114));
    }
    const glm::dvec3 w = blendWeights(t.w, luminance, 0.5);
    return w.x * samples[0] + w.y * samples[1] + w.z * samples[2];
}

// The tiled material against the formulae, pixel by pixel, over several triangles of the grid: a
// vertex turned the wrong way, about the wrong centre or shifted by the wrong amount shows another
// part of the texture.
TEST_F(TerrainBlendGLTest, HexTiledMaterialSamplesEachTileTurnedAndShifted) {
    constexpr double hexSize = 0.6;  // st spans 0..0.6: about a dozen triangles, vertices near the origin
    auto material = game::createHexTilingMaterial(10, hexSize, positionMap());
    EXPECT_TRUE(material->map->desc().srgb);
    EXPECT_EQ(material->map->desc().wrapS, Wrap::Repeat);
    EXPECT_EQ(material->map->desc().wrapT, Wrap::Repeat);
    const Image img = draw(material, true);
    double worst = 0, sum = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const glm::dvec2 uv((x + 0.5) / kSize, 1 - (y + 0.5) / kSize);
            const glm::dvec3 expected = hexTileSample(uv * hexSize) * 255.0;
            for (int ch = 0; ch < 3; ++ch) {
                const double d = std::abs(img.at(x, y, ch) - expected[ch]);
                worst = std::max(worst, d);
                sum += d;
            }
        }
    EXPECT_LE(worst, 5.0);
    EXPECT_LE(sum / (kSize * kSize * 3), 1.0);
}

} // namespace

TEST(TerrainBlendZoom, NormalisedZoomAndWeightsAtTheDefaultBounds) {
    struct Case { double zoom, input, factor, colour; };
    const Case cases[] = {
        {25, 0, 0.417, 0.64}, {80, 0.407, 0.746, 0.746}, {100, 0.556, 0.847, 0.8}, {160, 1, 1, 0.8},
        {300, 1, 1, 0.8},       // beyond the bounds the input stops at 1
        {20, 0.037, 0.448, 0.64},  // an overshoot below the minimum stays positive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        const double input = TerrainBlendMaterial::normalisedZoom(c.zoom, 25, 160);
        EXPECT_NEAR(input, c.input, 1e-3);
        EXPECT_NEAR(TerrainBlendMaterial::blendFactor(input), c.factor, 1e-3);
        EXPECT_NEAR(TerrainBlendMaterial::colorWeight(input), c.colour, 1e-3);
    }
    // The raw 80 before the first wheel step saturates the blend.
    EXPECT_EQ(TerrainBlendMaterial::normalWeight(80), 1.0);
}
