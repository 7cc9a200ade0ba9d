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

    void SetUp() override {
        CameraZoom::setZoom(80);
        CameraZoom::setMinZoom(25);
        CameraZoom::setMaxZoom(160);
    }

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

TEST(HexTilingReference, GainOf0Point8HasTheExponentOfTheFormula) {
    EXPECT_NEAR(std::log(1 - 0.8) / std::log(0.5), 2.3219, 1e-4);
    // Barycentric weights of a point sum to one and select the three corners of its triangle.
    for (glm::dvec2 st : {glm::dvec2(0.1, 0.1), glm::dvec2(0.37, 1.21), glm::dvec2(-3.3, 7.9)}) {
        const HexTriangle t = hexTriangle(st);
        EXPECT_NEAR(t.w.x + t.w.y + t.w.z, 1.0, 1e-12);
        for (int i = 0; i < 3; ++i) EXPECT_GE(t.w[i], -1e-12);
    }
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

// Tiles of one colour blend to that colour: the weights of the full sampling sum to one whatever
// the turn and shift of each tile.
TEST_F(TerrainBlendGLTest, HexTiledMaterialOfOneColourShowsThatColour) {
    auto material = game::createHexTilingMaterial(10, 10, solid(200, 120, 40, 4));
    EXPECT_TRUE(material->map->desc().srgb);
    EXPECT_EQ(material->map->desc().wrapS, Wrap::Repeat);
    const Image img = draw(material, true);
    const glm::vec3 expected = srgbToLinear(glm::vec3(200, 120, 40) / 255.0f) * 255.0f;
    for (auto [x, y] : {std::pair{2, 2}, {16, 16}, {30, 5}})
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(img.at(x, y, ch), expected[ch], 2.0);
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
