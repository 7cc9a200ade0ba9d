// Draws small scenes off-screen and checks what a player would see.
#include "engine/core/Log.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/headless/SharedUploadContext.hpp"
#include "engine/render/passes/ContrastNoisePass.hpp"
#include "engine/render/passes/PostChain.hpp"
#include "engine/render/passes/SmaaPass.hpp"
#include "engine/render/scene/ChunkLayout.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Light.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "engine/render/textures/UploadContext.hpp"
#include "tests/support/ImageMatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <epoxy/gl.h>

using namespace render;

namespace {

class RendererGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = std::make_unique<HeadlessContext>(64, 64); }
    static void TearDownTestSuite() { context.reset(); }
    static inline std::unique_ptr<HeadlessContext> context;

    // An orthographic camera looking down -Z at the XY plane, 1 world unit = `zoom` pixels.
    static std::shared_ptr<OrthographicCamera> frontCamera(int w, int h, double zoom = 1) {
        auto cam = std::make_shared<OrthographicCamera>(
            OrthographicCameraDesc{-w / 2.0f, w / 2.0f, h / 2.0f, -h / 2.0f, 0.1f, 1000, zoom});
        cam->position = {0, 0, 10};
        return cam;
    }
    Image draw(Scene& scene, Camera& cam, Renderer& r) {
        context->bindScreen();
        r.render(scene, cam, context->width(), context->height());
        return context->read();
    }

    // A ground in the XY plane, a box casting its shadow on it from (blockerX, 0, 6), and a sun
    // straight above with a square shadow camera of half-width `reach`; the view looks at the
    // ground from z = 3, under the box, at 2 pixels a world unit (screen x = 32 + 2 * world x).
    struct ShadowScene {
        Scene scene;
        std::shared_ptr<Mesh> ground, blocker;
        std::shared_ptr<DirectionalLight> sun;
        std::shared_ptr<OrthographicCamera> cam;
    };
    static std::unique_ptr<ShadowScene> shadowScene(std::shared_ptr<Geometry> ground, glm::vec3 blockerSize, float blockerX, float reach) {
        auto s = std::make_unique<ShadowScene>();
        s->ground = std::make_shared<Mesh>(std::move(ground), std::make_shared<StandardMaterial>());
        s->ground->receiveShadow = true;
        s->scene.add(s->ground);
        s->blocker = std::make_shared<Mesh>(makeBox(blockerSize.x, blockerSize.y, blockerSize.z),
                                            std::make_shared<StandardMaterial>());
        s->blocker->position = {blockerX, 0, 6};
        s->blocker->castShadow = true;
        s->scene.add(s->blocker);
        s->sun = std::make_shared<DirectionalLight>();
        s->sun->position = {0, 0, 50};
        s->sun->castShadow = true;
        auto& sc = s->sun->shadow.camera;
        sc.left = sc.bottom = -reach;
        sc.right = sc.top = reach;
        sc.far = 200;
        sc.updateProjectionMatrix();
        s->sun->shadow.mapWidth = s->sun->shadow.mapHeight = 1024;
        s->scene.add(s->sun);
        s->cam = std::make_shared<OrthographicCamera>(OrthographicCameraDesc{-32, 32, 32, -32, 0.1f, 100, 2});
        s->cam->position = {0, 0, 3};  // in front of the ground, behind the blocker: it is not in view
        return s;
    }
};

TEST_F(RendererGLTest, UnlitColoursComeOutThroughAcesExposureAndSrgb) {
    Renderer renderer;
    struct Case { glm::vec3 linear; glm::ivec3 expected; };
    const Case cases[] = {{glm::vec3(0.18f), {141, 141, 141}},
                          {glm::vec3(1.0f), {232, 232, 232}},
                          {glm::vec3(4.0f), {251, 251, 251}},
                          {{0.5f, 0.2f, 0.1f}, {210, 152, 110}}};
    for (const auto& c : cases) {
        Scene scene;
        auto mat = std::make_shared<BasicMaterial>();
        mat->color = c.linear;
        scene.add(std::make_shared<Mesh>(makePlane(200, 200), mat));
        auto cam = frontCamera(64, 64);
        const Image img = draw(scene, *cam, renderer);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(img.at(32, 32, ch), c.expected[ch], 1) << "channel " << ch;
        EXPECT_EQ(img.at(32, 32, 3), 255);
    }
}

TEST_F(RendererGLTest, ClearIsTransparentWhereNothingIsDrawn) {
    Renderer renderer;
    Scene scene;
    auto cam = frontCamera(64, 64);
    const Image img = draw(scene, *cam, renderer);
    EXPECT_EQ(img.at(5, 5, 3), 0);
    EXPECT_EQ(img.at(5, 5, 0), 0);
}

TEST_F(RendererGLTest, GridLinesShowTheirHexColourUntoneMapped) {
    Renderer renderer;
    Scene scene;
    auto grid = std::make_shared<Mesh>(makeGrid(60, 2, hexColor(0x444444), hexColor(0x888888)), std::make_shared<LineMaterial>());
    grid->rotation.x = 1.5707963f;  // into the XY plane, facing the camera
    grid->position = {0.5f, 0.5f, 0};  // lines through pixel centres
    scene.add(grid);
    auto cam = frontCamera(64, 64);
    const Image img = draw(scene, *cam, renderer);
    bool found = false;
    for (int y = 30; y <= 34; ++y)
        for (int x = 4; x < 24; ++x)
            if (img.at(x, y, 3) == 255 && std::abs(img.at(x, y, 0) - 0x44) <= 1) found = true;
    EXPECT_TRUE(found) << "a centre line pixel of 0x44 is on screen";
}

// A white lambertian plane lit straight on by a directional light of intensity 1:
// outgoing = 1/pi, plus specular of a rough dielectric.
TEST_F(RendererGLTest, StandardMaterialIsLitByDirectionalAndHemisphereLights) {
    Renderer renderer;
    Scene scene;
    auto mat = std::make_shared<StandardMaterial>();
    scene.add(std::make_shared<Mesh>(makePlane(200, 200), mat));
    auto cam = frontCamera(64, 64);
    const int dark = draw(scene, *cam, renderer).at(32, 32, 0);
    EXPECT_EQ(dark, 0);
    auto sun = std::make_shared<DirectionalLight>();
    sun->position = {0, 0, 10};
    scene.add(sun);
    const int lit = draw(scene, *cam, renderer).at(32, 32, 0);
    auto hemi = std::make_shared<HemisphereLight>();
    hemi->position = {0, 0, 1};
    scene.add(hemi);
    const int both = draw(scene, *cam, renderer).at(32, 32, 0);
    EXPECT_GT(lit, 100);
    EXPECT_GT(both, lit);
    // Hemisphere alone facing the sky side: 1/pi irradiance, no specular.
    sun->visible = false;
    const int hemiOnly = draw(scene, *cam, renderer).at(32, 32, 0);
    EXPECT_NEAR(hemiOnly, screenValue(glm::vec3(1.0f / 3.14159265f), 1.2f).r, 2);
}

// Flat shading lights a face with its own normal: on a plane that is the vertex normal, so both
// shadings give the same colour, specular highlight included.
TEST_F(RendererGLTest, FlatShadingOfAPlaneMatchesSmoothShading) {
    Renderer renderer;
    Scene scene;
    auto mat = std::make_shared<StandardMaterial>();
    mat->roughness = 0.3f;
    auto plane = std::make_shared<Mesh>(makePlane(200, 200), mat);
    plane->rotation = {0.4f, -0.3f, 0};
    scene.add(plane);
    auto sun = std::make_shared<DirectionalLight>();
    sun->position = {3, 2, 10};
    scene.add(sun);
    auto cam = frontCamera(64, 64);
    const Image smooth = draw(scene, *cam, renderer);
    mat->flatShading = true;
    const Image flat = draw(scene, *cam, renderer);
    EXPECT_GT(smooth.at(32, 32, 0), 100);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(flat.at(32, 32, c), smooth.at(32, 32, c), 1) << "channel " << c;
}

TEST_F(RendererGLTest, ShaderHooksReplaceTheDiffuseColourAndTheNormal) {
    Renderer renderer;
    Scene scene;
    auto mat = std::make_shared<StandardMaterial>();
    mat->hooks.key = "tint-and-flip";
    mat->hooks.declarations = "uniform vec3 hookTint;\nuniform float hookFlip;\n";
    mat->hooks.diffuseColor = "diffuseColor.rgb *= hookTint;\n";
    mat->hooks.normal = "normal *= hookFlip;\n";
    glm::vec3 tint(1, 0, 0);
    float flip = 1;
    mat->hooks.bind = [&](UniformSetter& u) {
        u.set("hookTint", tint);
        u.set("hookFlip", flip);
    };
    scene.add(std::make_shared<Mesh>(makePlane(200, 200), mat));
    auto hemi = std::make_shared<HemisphereLight>();
    hemi->position = {0, 0, 1};           // sky side toward the camera
    hemi->groundColor = glm::vec3(0.0f);  // nothing from the back
    scene.add(hemi);
    auto cam = frontCamera(64, 64);
    Image img = draw(scene, *cam, renderer);
    const int lit = int(screenValue(glm::vec3(1.0f / 3.14159265f, 0, 0), 1.2f).r);  // ACES mixes channels
    EXPECT_NEAR(img.at(32, 32, 0), lit, 2);
    EXPECT_EQ(img.at(32, 32, 1), 0) << "green tinted away";
    flip = -1;  // the normal now faces the ground side
    img = draw(scene, *cam, renderer);
    EXPECT_EQ(img.at(32, 32, 0), 0);
}

TEST_F(RendererGLTest, ColourMapsTaggedSrgbAreDecodedBeforeShading) {
    Renderer renderer;
    Scene scene;
    TextureDesc d;
    d.width = d.height = 4;  // with its mipmap chain
    d.rgba.assign(64, 0);
    for (int i = 0; i < 16; ++i) {
        d.rgba[std::size_t(4 * i)] = 0x80;
        d.rgba[std::size_t(4 * i + 3)] = 255;
    }
    d.srgb = true;
    auto mat = std::make_shared<BasicMaterial>();
    mat->map = std::make_shared<Texture>(d);
    scene.add(std::make_shared<Mesh>(makePlane(200, 200), mat));
    auto cam = frontCamera(64, 64);
    const Image img = draw(scene, *cam, renderer);
    const glm::vec3 expected = screenValue(glm::vec3(0.2158605f, 0, 0), 1.2f);
    EXPECT_NEAR(img.at(32, 32, 0), expected.r, 1);
    EXPECT_NEAR(img.at(32, 32, 1), expected.g, 1);
}

// Switching views swaps big textures: the GPU copies of the old ones must go with the next frame,
// whatever the frame rate, or two views' worth of textures are held at once.
TEST_F(RendererGLTest, GpuCopiesOfDroppedTexturesAndGeometriesGoWithTheNextFrame) {
    Renderer renderer;
    Scene scene;
    auto cam = frontCamera(64, 64);
    auto texturedPlane = [] {
        TextureDesc d;
        d.width = d.height = 2;
        d.rgba.assign(16, 200);
        auto mat = std::make_shared<BasicMaterial>();
        mat->map = std::make_shared<Texture>(d);
        return std::make_shared<Mesh>(makePlane(200, 200), mat);
    };
    for (int view = 0; view < 3; ++view) {
        auto mesh = texturedPlane();
        scene.add(mesh);
        draw(scene, *cam, renderer);
        EXPECT_EQ(renderer.stats().texturesHeld, 1u) << "view " << view;
        EXPECT_EQ(renderer.stats().geometriesHeld, 1u) << "view " << view;
        scene.remove(*mesh);
    }
    draw(scene, *cam, renderer);
    EXPECT_EQ(renderer.stats().texturesHeld, 0u);
    EXPECT_EQ(renderer.stats().geometriesHeld, 0u);
}

// One decoded RGB image shared by two materials: sampled as sRGB colour by one and as linear data
// by the other, with no copy of its pixels. The sampling belongs to each use, not to the image.
TEST_F(RendererGLTest, OneSharedImageSampledAsSrgbAndAsLinear) {
    Renderer renderer;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(4 * 4 * 3, std::uint8_t(0));
    for (int i = 0; i < 16; ++i) (*pixels)[std::size_t(3 * i)] = 0x80;
    const std::shared_ptr<const std::uint8_t> shared(pixels, pixels->data());
    struct Case { bool srgb; float linearRed; };
    const Case cases[] = {{true, 0.2158605f}, {false, 128.0f / 255.0f}};
    std::vector<std::shared_ptr<Texture>> uses;
    for (const auto& c : cases) {
        TextureDesc d;
        d.width = d.height = 4;
        d.shared = shared;
        d.channels = 3;
        d.srgb = c.srgb;
        uses.push_back(std::make_shared<Texture>(d));
    }
    // Both uses in one scene, left and right, so that they share the renderer's caches as they would.
    Scene scene;
    for (std::size_t i = 0; i < uses.size(); ++i) {
        auto mat = std::make_shared<BasicMaterial>();
        mat->map = uses[i];
        auto plane = std::make_shared<Mesh>(makePlane(32, 64), mat);
        plane->position.x = i == 0 ? -16.0f : 16.0f;
        scene.add(plane);
    }
    auto cam = frontCamera(64, 64);
    const Image img = draw(scene, *cam, renderer);
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const glm::vec3 expected = screenValue(glm::vec3(cases[i].linearRed, 0, 0), 1.2f);
        const int x = i == 0 ? 16 : 48;
        EXPECT_NEAR(img.at(x, 32, 0), expected.r, 1) << "srgb " << cases[i].srgb;
        EXPECT_NEAR(img.at(x, 32, 1), expected.g, 1) << "srgb " << cases[i].srgb;
    }
}

// How big textures reach the GPU: on the upload thread through a context shared with the drawing
// one, or on the game thread in row bands (no shared context offered, or one the thread cannot
// use). Each test case sets the renderers' factory and puts the one before it back.
enum class UploadPath { Bands, Thread, RefusedThread };

class RefusingContext final : public UploadContext {
public:
    bool makeCurrent() override { return false; }
    void release() override {}
};

struct UploadPathScope {
    explicit UploadPathScope(UploadPath path) : before(uploadContextFactory()) {
        switch (path) {
        case UploadPath::Bands: setUploadContextFactory({}); break;
        case UploadPath::Thread: setUploadContextFactory(sharedUploadContexts()); break;
        case UploadPath::RefusedThread:
            setUploadContextFactory([] { return std::make_unique<RefusingContext>(); });
            break;
        }
    }
    ~UploadPathScope() { setUploadContextFactory(before); }
    UploadContextFactory before;
};

// Shared pixels of a test picture whose every texel differs from its neighbours: rows and
// columns count up, the blue channel tells the 256 x 256 tile.
std::shared_ptr<const std::uint8_t> testPicture(int w, int h, int channels) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * std::size_t(h) * std::size_t(channels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = pixels->data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(channels);
            p[0] = std::uint8_t(x * 7 + y * 3);
            p[1] = std::uint8_t(y * 5 + x);
            p[2] = std::uint8_t(((x >> 8) * 16 + (y >> 8)) * 3);
            if (channels == 4) p[3] = 255;
        }
    return {pixels, pixels->data()};
}

// A texture description over testPicture's pixels.
TextureDesc testPictureDesc(int w, int h, int channels, bool srgb, bool flipY) {
    TextureDesc d;
    d.width = w;
    d.height = h;
    d.shared = testPicture(w, h, channels);
    d.channels = channels;
    d.srgb = srgb;
    d.flipY = flipY;
    return d;
}

// A texture goes up over several frames (in row bands and then its mipmap levels one by one, or
// on the upload thread); sampled afterwards (magnified, and minified through its mipmaps) it
// looks exactly like the same texture sent whole. One drawn before its upload ends is finished at
// once, never shown half.
TEST_F(RendererGLTest, SplitTextureUploadSamplesLikeAWholeUpload) {
    constexpr int kW = 64, kH = 48;
    struct Case { const char* name; bool srgb; bool flipY; int channels; UploadPath path; };
    const Case cases[] = {
        {"srgb rgb flipped, bands", true, true, 3, UploadPath::Bands},
        {"linear rgba, bands", false, false, 4, UploadPath::Bands},
        {"srgb rgb flipped, thread", true, true, 3, UploadPath::Thread},
        {"linear rgba, thread", false, false, 4, UploadPath::Thread},
        {"srgb rgb flipped, thread refused", true, true, 3, UploadPath::RefusedThread},
    };
    auto cam = frontCamera(64, 64);
    Scene empty;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::LogCapture log;
        const UploadPathScope path(c.path);
        TextureDesc d = testPictureDesc(kW, kH, c.channels, c.srgb, c.flipY);
        auto texture = std::make_shared<Texture>(d);
        // Left: magnified over 32 x 64 pixels; right: minified to 16 x 12 pixels (mipmap level 2).
        Scene scene;
        auto mat = std::make_shared<BasicMaterial>();
        mat->map = texture;
        auto big = std::make_shared<Mesh>(makePlane(32, 64), mat);
        big->position.x = -16;
        auto small = std::make_shared<Mesh>(makePlane(16, 12), mat);
        small->position.x = 16;
        scene.add(big);
        scene.add(small);

        Image expected;
        {
            const UploadPathScope whole(UploadPath::Bands);
            Renderer renderer;
            expected = draw(scene, *cam, renderer);
        }

        Renderer split;
        split.settings().uploadTexelsPerFrame = 5 * kW;  // five rows a frame
        int frames = 0;
        while (!split.prepare(texture) && frames < 1000) {
            EXPECT_EQ(split.uploadsPending(), 1u);
            draw(empty, *cam, split);
            ++frames;
        }
        EXPECT_EQ(split.uploadsPending(), 0u);
        if (c.path == UploadPath::Thread) {
            EXPECT_GE(frames, 1);
            EXPECT_EQ(log.count("Big textures go to the GPU on an upload thread"), 1u);
        } else {
            // 48 rows at 5 a frame, then 6 mipmap levels below a 64-texel top level.
            EXPECT_GE(frames, 10);
            EXPECT_LT(frames, 100);
            EXPECT_EQ(log.count("Texture uploads stay on the game thread, in row bands"), 1u);
        }
        EXPECT_TRUE(testsupport::imagesMatch(draw(scene, *cam, split), expected, {.max = 0, .mean = 0}));

        Renderer interrupted;
        interrupted.settings().uploadTexelsPerFrame = 5 * kW;
        EXPECT_FALSE(interrupted.prepare(texture));
        draw(empty, *cam, interrupted);
        EXPECT_TRUE(testsupport::imagesMatch(draw(scene, *cam, interrupted), expected, {.max = 0, .mean = 0}));
        EXPECT_TRUE(interrupted.prepare(texture));
        EXPECT_EQ(interrupted.uploadsPending(), 0u);
    }
}

// A big picture through the upload thread: each corner texel lands where it should (seen one
// texel a pixel, nearest filtering) and the minified picture (its mipmaps, made on the thread)
// matches the banded upload, whose mipmaps the renderer makes (the thread averages sRGB colour in
// linear light as the renderer does; rounding may differ by a step).
TEST_F(RendererGLTest, BigTextureFromTheUploadThreadSamplesTheRightTexels) {
    constexpr int kW = 2048, kH = 1024;
    struct Case { const char* name; int channels; bool srgb; bool flipY; };
    const Case cases[] = {{"linear rgb flipped", 3, false, true}, {"srgb rgba", 4, true, false}};
    auto cam = frontCamera(64, 64);
    Scene empty;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureDesc d = testPictureDesc(kW, kH, c.channels, c.srgb, c.flipY);
        d.magFilter = Filter::Nearest;
        auto texture = std::make_shared<Texture>(d);
        auto mat = std::make_shared<BasicMaterial>();
        mat->map = texture;
        auto plane = std::make_shared<Mesh>(makePlane(kW, kH), mat);
        Scene scene;
        scene.add(plane);
        // The plane placed so that one corner of it (of the picture when flipped) sits at the
        // middle of the screen, or shrunk
        // whole into 32 x 16 pixels (mipmap level 6) or 128 x 64 (level 4, over the screen).
        struct View { const char* name; glm::vec3 position; float scale; int imageX, imageY, screenX, screenY; };
        const View views[] = {
            {"top left", {kW / 2.0f, -kH / 2.0f, 0}, 1, 0, 0, 32, 32},
            {"top right", {-kW / 2.0f, -kH / 2.0f, 0}, 1, kW - 1, 0, 31, 32},
            {"bottom left", {kW / 2.0f, kH / 2.0f, 0}, 1, 0, kH - 1, 32, 31},
            {"bottom right", {-kW / 2.0f, kH / 2.0f, 0}, 1, kW - 1, kH - 1, 31, 31},
            {"level 6", {0, 0, 0}, 1.0f / 64, -1, -1, 0, 0},
            {"level 4", {0, 0, 0}, 1.0f / 16, -1, -1, 0, 0},
        };
        std::vector<Image> banded;
        {
            const UploadPathScope path(UploadPath::Bands);
            Renderer renderer;
            for (const auto& v : views) {
                plane->position = v.position;
                plane->scale = glm::vec3(v.scale);
                banded.push_back(draw(scene, *cam, renderer));
            }
        }
        const UploadPathScope path(UploadPath::Thread);
        Renderer renderer;
        int frames = 0;
        while (!renderer.prepare(texture) && frames < 10000) {
            draw(empty, *cam, renderer);
            ++frames;
        }
        ASSERT_TRUE(renderer.prepare(texture));
        for (std::size_t i = 0; i < std::size(views); ++i) {
            const View& v = views[i];
            SCOPED_TRACE(v.name);
            plane->position = v.position;
            plane->scale = glm::vec3(v.scale);
            const Image img = draw(scene, *cam, renderer);
            if (v.imageX < 0) {
                EXPECT_TRUE(testsupport::imagesMatch(img, banded[i], {.max = 2, .mean = 0.5}));
                continue;
            }
            EXPECT_TRUE(testsupport::imagesMatch(img, banded[i], {.max = 0, .mean = 0}));
            // Unflipped, the image's first row is the texture's bottom row (v = 0).
            const int row = c.flipY ? v.imageY : kH - 1 - v.imageY;
            const std::uint8_t* texel = d.shared.get() + (std::size_t(row) * kW + std::size_t(v.imageX)) * std::size_t(c.channels);
            glm::vec3 linear = glm::vec3(texel[0], texel[1], texel[2]) / 255.0f;
            if (c.srgb) linear = srgbToLinear(linear);
            const glm::vec3 expected = screenValue(linear, 1.2f);
            for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(img.at(v.screenX, v.screenY, ch), expected[ch], 1) << "channel " << ch;
        }
    }
}

// GL texture objects alive in the share group (names are handed out from 1 up and reused).
int liveTextureNames() {
    int live = 0;
    for (GLuint n = 1; n < 4096; ++n) live += glIsTexture(n) ? 1 : 0;
    return live;
}

// A texture dropped (or changed) while the upload thread sends it leaves nothing behind: no GPU
// copy, no pending upload, no texture object, whenever it happens; a texture uploaded beside it
// still arrives whole.
TEST_F(RendererGLTest, TextureReleasedDuringItsThreadedUploadLeavesNothingBehind) {
    const UploadPathScope path(UploadPath::Thread);
    auto cam = frontCamera(64, 64);
    Scene empty;
    TextureDesc d;
    d.width = 1024;
    d.height = 1024;
    d.shared = testPicture(1024, 1024, 3);
    d.channels = 3;
    struct Case { const char* name; int framesBeforeDrop; bool change; };
    const Case cases[] = {
        {"dropped at once", 0, false}, {"dropped after a frame", 1, false}, {"dropped after three frames", 3, false},
        {"changed at once", 0, true}, {"changed after two frames", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = liveTextureNames();
        {
            Renderer renderer;
            renderer.settings().uploadTexelsPerFrame = 4096;
            auto doomed = std::make_shared<Texture>(d);
            auto kept = std::make_shared<Texture>(d);
            EXPECT_FALSE(renderer.prepare(doomed));
            EXPECT_FALSE(renderer.prepare(kept));
            for (int f = 0; f < c.framesBeforeDrop; ++f) draw(empty, *cam, renderer);
            if (c.change) {
                doomed->edit().srgb = true;  // a new version: the upload under way is stale
                EXPECT_FALSE(renderer.prepare(doomed));
            }
            doomed.reset();
            int frames = 0;
            while (!renderer.prepare(kept) && frames < 10000) {
                draw(empty, *cam, renderer);
                ++frames;
            }
            draw(empty, *cam, renderer);
            EXPECT_EQ(renderer.stats().texturesHeld, 1u);
            EXPECT_EQ(renderer.uploadsPending(), 0u);
            EXPECT_EQ(liveTextureNames(), before + 1);  // only the kept one
        }
        // The renderer's own names go with it; what the thread made for the dropped texture went before.
        EXPECT_EQ(liveTextureNames(), before);
    }
}

// The published test vector of the sky model: sun 30° up, turbidity 10, Rayleigh 0.5, Mie 0.005 / 0.8.
TEST_F(RendererGLTest, SkyMatchesThePreethamTestVector) {
    Renderer renderer;
    Scene scene;
    auto sky = std::make_shared<SkyMaterial>();
    sky->turbidity = 10;
    sky->rayleigh = 0.5f;
    sky->mieCoefficient = 0.005f;
    sky->mieDirectionalG = 0.8f;
    sky->sunPosition = {std::cos(0.5235988f), std::sin(0.5235988f), 0};
    auto box = std::make_shared<Mesh>(makeBox(1000, 1000, 1000), sky);
    box->frustumCulled = false;
    scene.add(box);
    struct Case { glm::vec3 direction; glm::vec3 linear; };
    const Case cases[] = {{{0, 1, 0}, {0.203006f, 0.320696f, 0.514626f}},
                          {{-std::sqrt(1 - 0.0001f), 0.01f, 0}, {0.631946f, 0.879814f, 1.057439f}}};
    for (const auto& c : cases) {
        auto cam = std::make_shared<PerspectiveCamera>(PerspectiveCameraDesc{10, 1, 0.1f, 2000});
        cam->lookAt(c.direction);
        const Image img = draw(scene, *cam, renderer);
        const glm::vec3 expected = screenValue(c.linear, 1.2f);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(img.at(32, 32, ch), expected[ch], 2) << "channel " << ch;
    }
}

// A point light two units in front of a white plane: irradiance 2 / 2² straight on, Lambert plus the
// specular lobe of a rough dielectric (F = 0.04016, Vis = 1/4, D = 1/pi).
TEST_F(RendererGLTest, PointLightFallsOffWithTheSquareOfTheDistance) {
    Renderer renderer;
    Scene scene;
    scene.add(std::make_shared<Mesh>(makePlane(200, 200), std::make_shared<StandardMaterial>()));
    auto bulb = std::make_shared<PointLight>();
    bulb->position = {0, 0, 2};
    bulb->intensity = 2;
    scene.add(bulb);
    auto cam = frontCamera(64, 64, 32);  // the centre pixel lies 1/64 unit off the light's foot
    const Image img = draw(scene, *cam, renderer);
    const float outgoing = 0.5f * (1.0f / 3.14159265f + 0.04016f * 0.25f / 3.14159265f);
    EXPECT_NEAR(img.at(32, 32, 0), screenValue(glm::vec3(outgoing), 1.2f).r, 1);
    EXPECT_LT(img.at(2, 32, 0), img.at(32, 32, 0)) << "farther from the light, darker";
}

TEST_F(RendererGLTest, AmbientOcclusionDarkensOnlyIndirectLight) {
    Renderer renderer;
    Scene scene;
    auto mat = std::make_shared<StandardMaterial>();
    TextureDesc black;
    black.width = black.height = 1;
    black.rgba = {0, 0, 0, 255};
    mat->aoMap = std::make_shared<Texture>(black);
    scene.add(std::make_shared<Mesh>(makePlane(200, 200), mat));
    auto hemi = std::make_shared<HemisphereLight>();
    hemi->position = {0, 0, 1};
    scene.add(hemi);
    auto cam = frontCamera(64, 64);
    EXPECT_EQ(draw(scene, *cam, renderer).at(32, 32, 0), 0) << "full occlusion removes the hemisphere light";
    mat->aoMapIntensity = 0.5f;  // half: ao = (0 - 1) * 0.5 + 1
    EXPECT_NEAR(draw(scene, *cam, renderer).at(32, 32, 0), screenValue(glm::vec3(0.5f / 3.14159265f), 1.2f).r, 2);
    mat->aoMapIntensity = 1;
    auto sun = std::make_shared<DirectionalLight>();
    sun->position = {0, 0, 10};
    scene.add(sun);
    EXPECT_GT(draw(scene, *cam, renderer).at(32, 32, 0), 150) << "direct light is not occluded";
}

TEST_F(RendererGLTest, ShadowedPointIsDarkerThanLitPoint) {
    Renderer renderer;
    auto fixture = shadowScene(makePlane(40, 40), {8, 8, 2}, -8, 30);
    auto& [scene, ground, blocker, sun, cam] = *fixture;
    auto hemi = std::make_shared<HemisphereLight>();
    hemi->intensity = 0.3f;
    scene.add(hemi);
    const Image img = draw(scene, *cam, renderer);
    // Screen x = 32 + 2 * world x. The shadow lies under the blocker at x = -8, the lit ground at x = +8.
    const int shadowed = img.at(32 - 16, 32, 0), lit = img.at(32 + 16, 32, 0);
    EXPECT_LT(shadowed + 40, lit);
    EXPECT_EQ(renderer.stats().shadowReceivers, 1u);
    ground->receiveShadow = false;
    const Image unshadowed = draw(scene, *cam, renderer);
    EXPECT_NEAR(unshadowed.at(32 - 16, 32, 0), lit, 2);
    // With the caster beside it, the ground is drawn without lookups, fully lit.
    ground->receiveShadow = true;
    blocker->position = {28, 28, 6};
    const Image beside = draw(scene, *cam, renderer);
    EXPECT_EQ(renderer.stats().shadowReceivers, 0u);
    EXPECT_NEAR(beside.at(32 - 16, 32, 0), lit, 2);
    blocker->position = {-8, 0, 6};
    // The map goes back when its light goes away.
    EXPECT_EQ(renderer.stats().shadowMapsHeld, 1u);
    scene.remove(*sun);
    for (int i = 0; i < 3; ++i) draw(scene, *cam, renderer);
    EXPECT_EQ(renderer.stats().shadowMapsHeld, 0u);
}

// A shadow map's storage is made on the upload thread when there is one. A light with nothing to
// cast may go without its map for a few frames (nothing is looked up then); the first frame with a
// caster waits for it, so the shadow shows at once, exactly as with a map made on the game thread.
TEST_F(RendererGLTest, FirstShadowShowsAtOnceWhereverItsMapIsMade) {
    std::vector<Image> firstShadow;
    for (const UploadPath path : {UploadPath::Bands, UploadPath::Thread, UploadPath::RefusedThread}) {
        SCOPED_TRACE(int(path));
        const UploadPathScope scope(path);
        Renderer renderer;
        auto fixture = shadowScene(makePlane(40, 40), {8, 8, 2}, -8, 30);
        auto& [scene, ground, blocker, sun, cam] = *fixture;
        blocker->visible = false;
        const Image open = draw(scene, *cam, renderer);
        EXPECT_EQ(renderer.stats().shadowReceivers, 0u);
        blocker->visible = true;
        firstShadow.push_back(draw(scene, *cam, renderer));
        EXPECT_EQ(renderer.stats().shadowReceivers, 1u);
        // Screen x = 32 + 2 * world x: the shadow under the blocker at x = -8.
        EXPECT_LT(firstShadow.back().at(32 - 16, 32, 0) + 40, open.at(32 - 16, 32, 0));
    }
    EXPECT_TRUE(testsupport::imagesMatch(firstShadow[1], firstShadow[0], {.max = 0, .mean = 0}));
    EXPECT_TRUE(testsupport::imagesMatch(firstShadow[2], firstShadow[0], {.max = 0, .mean = 0}));
}

// A big mesh's chunk layout made ahead (as a worker does for a loaded terrain) is drawn exactly
// like one made at the draw, and is freed once sent; one made for another chunk size or for an
// older version of the geometry is not used.
TEST_F(RendererGLTest, ChunkLayoutMadeAheadDrawsLikeOneMadeAtTheDraw) {
    RendererDesc desc;
    desc.chunkTriangles = 1024;
    desc.trianglesPerChunk = 128;
    auto cam = frontCamera(64, 64);
    auto drawPlane = [&](const std::function<void(Geometry&)>& prepare) {
        auto geometry = makePlane(200, 200, 40, 40);
        for (auto& p : geometry->positions) p.z = 0.05f * p.x;  // uneven, so a wrong layout shows
        geometry->computeNormals();
        prepare(*geometry);
        Renderer renderer(desc);
        Scene scene;
        scene.add(std::make_shared<Mesh>(geometry, std::make_shared<StandardMaterial>()));
        auto sun = std::make_shared<DirectionalLight>();
        sun->position = {30, 10, 20};
        scene.add(sun);
        const Image img = draw(scene, *cam, renderer);
        EXPECT_FALSE(geometry->takeChunkLayout()) << "the layout is freed once sent";
        EXPECT_GT(renderer.stats().chunksCulled, 0u);
        return img;
    };
    const Image atDraw = drawPlane([](Geometry&) {});
    const Image ahead = drawPlane([](Geometry& g) { g.setChunkLayout(std::make_shared<ChunkLayout>(layoutChunks(g, 128))); });
    EXPECT_TRUE(testsupport::imagesMatch(ahead, atDraw, {.max = 0, .mean = 0}));
    // Stale layouts, moved out of view so that drawing one would show.
    auto stale = [](Geometry& g, std::size_t perChunk) {
        auto layout = std::make_shared<ChunkLayout>(layoutChunks(g, perChunk));
        for (auto& p : layout->positions) p.z += 30;
        g.setChunkLayout(std::move(layout));
    };
    const Image otherSize = drawPlane([&](Geometry& g) { stale(g, 4096); });
    EXPECT_TRUE(testsupport::imagesMatch(otherSize, atDraw, {.max = 0, .mean = 0}));
    const Image older = drawPlane([&](Geometry& g) {
        stale(g, 128);
        g.markChanged();
    });
    EXPECT_TRUE(testsupport::imagesMatch(older, atDraw, {.max = 0, .mean = 0}));
}

// A big receiver does its lookups only in the chunks under casters: the shadow must still fall
// where it belongs, and chunks away from it stay fully lit.
TEST_F(RendererGLTest, ChunkedReceiverIsShadowedOnlyUnderItsCaster) {
    RendererDesc desc;
    desc.chunkTriangles = 1024;
    desc.trianglesPerChunk = 128;
    Renderer renderer(desc);
    auto fixture = shadowScene(makePlane(60, 60, 60, 60), {6, 6, 2}, -12, 40);
    auto& [scene, ground, blocker, sun, cam] = *fixture;
    const Image img = draw(scene, *cam, renderer);
    EXPECT_GT(renderer.stats().chunksDrawn, 4u);
    // Screen x = 32 + 2 * world x: the shadow at x = -12, lit ground at x = -4 and x = +12.
    const int shadowed = img.at(32 - 24, 32, 0), litNear = img.at(32 - 8, 32, 0), litFar = img.at(32 + 24, 32, 0);
    EXPECT_LT(shadowed + 40, litFar);
    EXPECT_NEAR(litNear, litFar, 1);
}

TEST_F(RendererGLTest, BigMeshesAreDrawnOnlyWhereTheCameraLooks) {
    RendererDesc desc;
    desc.chunkTriangles = 1024;
    Renderer renderer(desc);
    Scene scene;
    auto mat = std::make_shared<BasicMaterial>();
    auto mesh = std::make_shared<Mesh>(makePlane(1000, 1000, 100, 100), mat);
    scene.add(mesh);
    auto cam = frontCamera(64, 64);
    const Image img = draw(scene, *cam, renderer);
    EXPECT_GT(renderer.stats().chunksCulled, 0u);
    EXPECT_GT(renderer.stats().chunksDrawn, 0u);
    EXPECT_LT(renderer.stats().triangles, 20000u);
    for (int y : {0, 63})
        for (int x : {0, 63}) EXPECT_EQ(img.at(x, y, 3), 255) << x << "," << y;
}

TEST_F(RendererGLTest, PostChainDrawsTheSameColoursWithAndWithoutSmaa) {
    Renderer renderer;
    Scene scene;
    auto mat = std::make_shared<BasicMaterial>();
    mat->color = {0.5f, 0.2f, 0.1f};
    auto box = std::make_shared<Mesh>(makeBox(30, 30, 1), mat);
    box->rotation.z = 0.3f;
    scene.add(box);
    auto cam = frontCamera(64, 64);
    for (bool smaa : {false, true}) {
        PostChain chain;
        if (smaa) chain.add(std::make_unique<SmaaPass>());
        chain.setSize(64, 64);
        context->bindScreen();
        chain.render(renderer, scene, *cam);
        const Image img = context->read();
        EXPECT_NEAR(img.at(32, 32, 0), 210, 1) << "smaa " << smaa;
        EXPECT_NEAR(img.at(32, 32, 1), 152, 1);
        EXPECT_EQ(img.at(1, 1, 3), 0) << "corner stays transparent";
    }
}

TEST_F(RendererGLTest, SmaaSoftensAStaircaseEdge) {
    context->resize(64, 64);
    Renderer renderer;
    Scene scene;
    auto box = std::make_shared<Mesh>(makeBox(40, 40, 1), std::make_shared<BasicMaterial>());
    box->rotation.z = 0.2f;
    scene.add(box);
    auto cam = frontCamera(64, 64);
    auto countMixed = [](const Image& img) {
        int mixed = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const int v = img.at(x, y, 0);
                if (v > 20 && v < 210) ++mixed;
            }
        return mixed;
    };
    PostChainDesc noMsaa{0};
    PostChain plain(noMsaa), smaa(noMsaa);
    smaa.add(std::make_unique<SmaaPass>());
    plain.setSize(64, 64);
    smaa.setSize(64, 64);
    context->bindScreen();
    plain.render(renderer, scene, *cam);
    const int hard = countMixed(context->read());
    context->bindScreen();
    smaa.render(renderer, scene, *cam);
    const int soft = countMixed(context->read());
    EXPECT_GT(soft, hard + 20) << "SMAA blends pixels along the edges";
}

// Local passes run only around what meshes cover; the rest gets the clear colour's result. The
// image must be the one a chain over the whole view draws (a second mesh in the far corner makes
// the covered part the whole view).
TEST_F(RendererGLTest, SmaaChainRunsOnlyAroundMeshesWithTheSameImage) {
    context->resize(128, 128);
    RendererDesc desc;
    desc.clearColor = {0.2f, 0.3f, 0.4f, 1.0f};
    Renderer renderer(desc);
    Scene scene;
    auto box = std::make_shared<Mesh>(makeBox(16, 16, 1), std::make_shared<BasicMaterial>());
    box->position = {-32, -32, 0};
    box->rotation.z = 0.3f;
    scene.add(box);
    auto cam = frontCamera(128, 128);
    PostChain chain;
    chain.add(std::make_unique<SmaaPass>());
    chain.setSize(128, 128);
    auto shot = [&] {
        context->bindScreen();
        chain.render(renderer, scene, *cam);
        return context->read();
    };
    const Image local = shot();
    const PixelRect covered = renderer.stats().covered;
    EXPECT_LT(covered.width(), 32);
    EXPECT_LT(covered.x1, 64);
    auto far = std::make_shared<Mesh>(makeBox(2, 2, 1), std::make_shared<BasicMaterial>());
    far->position = {62, 62, 0};
    scene.add(far);
    const Image whole = shot();
    EXPECT_EQ(renderer.stats().covered.grown(PostPass::kLocalMargin).clampedTo(128, 128), (PixelRect{0, 0, 128, 128}));
    // Rows from the top: the far box lies in rows 0..4, so it is left out.
    EXPECT_TRUE(testsupport::imagesMatch(local, whole, {.max = 1, .mean = 1.0}, ImageRect{0, 40, 120, 88}));
    EXPECT_GT(local.at(32, 96, 0), 200) << "the box is drawn";
    EXPECT_NEAR(local.at(100, 100, 2), whole.at(100, 100, 2), 1) << "the clear colour comes out as through the passes";
    context->resize(64, 64);
}

} // namespace

// Game code writes shader hooks: one that does not compile must cost its own material only. The
// material shows in flat magenta, the compiler's message is logged, and the rest draws as before.
TEST_F(RendererGLTest, HookThatDoesNotCompileDrawsTheFallbackAndLogsTheCompiler) {
    core::LogCapture log;
    Renderer renderer;
    Scene scene;
    auto broken = std::make_shared<StandardMaterial>();
    broken->hooks.key = "broken-tint";
    broken->hooks.diffuseColor = "diffuseColor.rgb *= undeclaredTint;\n";
    auto left = std::make_shared<Mesh>(makePlane(32, 64), broken);
    left->position.x = -16;
    scene.add(left);
    auto plain = std::make_shared<BasicMaterial>();
    plain->color = glm::vec3(0.18f);
    auto right = std::make_shared<Mesh>(makePlane(32, 64), plain);
    right->position.x = 16;
    scene.add(right);
    auto cam = frontCamera(64, 64);
    for (int frame = 0; frame < 2; ++frame) {
        const Image img = draw(scene, *cam, renderer);
        EXPECT_EQ(img.at(16, 32, 0), 255);
        EXPECT_EQ(img.at(16, 32, 1), 0);
        EXPECT_EQ(img.at(16, 32, 2), 255);
        EXPECT_NEAR(img.at(48, 32, 0), 141, 1) << "the other material is unaffected";
    }
    EXPECT_EQ(log.count("undeclaredTint"), 1u) << "the compiler's message, logged once, not every frame";
    EXPECT_EQ(log.count("broken-tint"), 1u);
    // Fixing the hook code gives the material its own program back.
    broken->hooks.diffuseColor = "diffuseColor.rgb *= vec3(1.0, 0.0, 0.0);\n";
    auto hemi = std::make_shared<HemisphereLight>();
    hemi->position = {0, 0, 1};
    scene.add(hemi);
    const Image fixed = draw(scene, *cam, renderer);
    EXPECT_GT(fixed.at(16, 32, 0), 100);
    EXPECT_LT(fixed.at(16, 32, 2), 10) << "red, no longer magenta";
}

namespace {

// A material the renderer does not know: its shaders and uniforms come from its family.
class TintFamily final : public ProgramFamily {
public:
    explicit TintFamily(bool compiles) : compiles_(compiles) {}
    const char* name() const override { return compiles_ ? "tint" : "broken-family"; }
    std::string vertexSource() const override {
        return "#version 330 core\nin vec3 position;\nuniform mat4 modelMatrix, viewMatrix, projectionMatrix;\n"
               "void main() { gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4(position, 1.0); }\n";
    }
    std::string fragmentSource(bool toneMapping, bool srgb) const override {
        std::string s = "#version 330 core\nout vec4 fragColor;\nuniform vec3 tint;\nuniform float opacity;\n";
        s += compiles_ ? "void main() { vec3 c = tint;\n" : "void main() { vec3 c = missingTint;\n";
        if (toneMapping) s += "c = c * 0.5;\n";  // a stand-in curve: the test draws without it
        if (srgb) s += "c = pow(c, vec3(1.0 / 2.2));\n";
        return s + "fragColor = vec4(c, opacity); }\n";
    }
    void setUniforms(const Material& mat, UniformSetter& u) const override;

private:
    bool compiles_;
};

class TintMaterial final : public Material {
public:
    explicit TintMaterial(const TintFamily& family) : family_(family) { toneMapped = false; }
    MaterialKind kind() const override { return MaterialKind::Custom; }
    const ProgramFamily* programFamily() const override { return &family_; }
    glm::vec3 tint{0.0f};

private:
    const TintFamily& family_;
};

void TintFamily::setUniforms(const Material& mat, UniformSetter& u) const { u.set("tint", static_cast<const TintMaterial&>(mat).tint); }

// A custom material is drawn with its family's program and uniforms; one whose shader does not
// compile shows in flat magenta with its family named in the log, once, and costs nothing else.
TEST_F(RendererGLTest, CustomMaterialDrawsWithItsOwnFamily) {
    core::LogCapture log;
    static const TintFamily good(true), broken(false);
    Renderer renderer;
    Scene scene;
    auto green = std::make_shared<TintMaterial>(good);
    green->tint = {0, 1, 0};
    auto left = std::make_shared<Mesh>(makePlane(32, 64), green);
    left->position.x = -16;
    scene.add(left);
    auto red = std::make_shared<TintMaterial>(good);
    red->tint = {1, 0, 0};
    auto right = std::make_shared<Mesh>(makePlane(32, 64), red);
    right->position.x = 16;
    scene.add(right);
    auto cam = frontCamera(64, 64);
    Image img = draw(scene, *cam, renderer);
    EXPECT_TRUE((img.at(16, 32, 0) < 5 && img.at(16, 32, 1) > 250)) << "green from the first material's uniform";
    EXPECT_TRUE((img.at(48, 32, 0) > 250 && img.at(48, 32, 1) < 5)) << "red from the second's, same program";

    right->material = std::make_shared<TintMaterial>(broken);
    for (int frame = 0; frame < 2; ++frame) {
        img = draw(scene, *cam, renderer);
        EXPECT_EQ(img.at(48, 32, 0), 255);
        EXPECT_EQ(img.at(48, 32, 1), 0);
        EXPECT_EQ(img.at(48, 32, 2), 255);
        EXPECT_GT(img.at(16, 32, 1), 250) << "the good family is unaffected";
    }
    EXPECT_EQ(log.count("broken-family"), 1u);
    EXPECT_EQ(log.count("missingTint"), 1u);
}

} // namespace

// A buffer the GL cannot make (wider than any texture) is logged, and a post chain that needs it
// draws the scene straight onto the screen instead.
TEST_F(RendererGLTest, PostChainWithoutItsBuffersDrawsTheSceneDirectly) {
    core::LogCapture log;
    RenderTarget tooWide(RenderTargetDesc{.width = 1 << 20, .height = 4});
    EXPECT_FALSE(tooWide.complete());
    EXPECT_EQ(log.count("cannot be completed"), 1u);
    RenderTarget fine(RenderTargetDesc{.width = 8, .height = 8});
    EXPECT_TRUE(fine.complete());

    Renderer renderer;
    Scene scene;
    auto mat = std::make_shared<BasicMaterial>();
    mat->color = glm::vec3(0.18f);
    scene.add(std::make_shared<Mesh>(makePlane(1 << 21, 200), mat));
    auto cam = frontCamera(64, 64);
    PostChain chain;
    chain.setSize(1 << 20, 64);
    context->bindScreen();
    chain.render(renderer, scene, *cam);
    const Image img = context->read();
    EXPECT_NEAR(img.at(32, 32, 0), 141, 1);
    EXPECT_EQ(img.at(32, 32, 3), 255);
}

TEST_F(RendererGLTest, ContrastAndGrainReachTheScreenWithAndWithoutSmaa) {
    Renderer renderer;
    const float contrast = 0.2f;
    // Contrast about mid-grey in linear light, clamped at black, then tone-mapped and encoded.
    // `dodged` gives the brightest the grain can make it: a full dodge mixed in at the noise opacity.
    auto expected = [&](glm::vec3 linear, float dodged = 0) {
        glm::vec3 c = glm::max((linear - 0.5f) / (1 - contrast) + 0.5f, glm::vec3(0.0f));
        c += (glm::vec3(1.0f) - glm::min(c, glm::vec3(1.0f))) * dodged;
        return glm::ivec3(glm::round(linearToSrgb(acesFilmic(c, 1.2f)) * 255.0f));
    };
    struct Case { glm::vec3 linear; bool smaa; float noise; } cases[] = {
        {{0.5f, 0.2f, 0.1f}, false, 0}, {{0.5f, 0.2f, 0.1f}, true, 0}, {glm::vec3(0.03f), false, 0},
        {{0.5f, 0.2f, 0.1f}, true, 0.02f}, {glm::vec3(0.18f), false, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "smaa " << c.smaa << " noise " << c.noise << " colour " << c.linear.r);
        Scene scene;
        auto mat = std::make_shared<BasicMaterial>();
        mat->color = c.linear;
        scene.add(std::make_shared<Mesh>(makePlane(200, 200), mat));
        auto cam = frontCamera(64, 64);
        PostChain chain(PostChainDesc{.samples = 0});
        if (c.smaa) chain.add(std::make_unique<SmaaPass>());
        auto pass = std::make_unique<ContrastNoisePass>(ContrastNoiseDesc{.contrast = contrast, .noiseOpacity = c.noise});
        pass->advance(1.5);
        chain.add(std::move(pass));
        chain.setSize(64, 64);
        context->bindScreen();
        chain.render(renderer, scene, *cam);
        const Image img = context->read();
        const glm::ivec3 want = expected(c.linear), brightest = expected(c.linear, c.noise);
        double lift = 0;
        int grains = 0;
        for (int y = 8; y < 56; y += 4)
            for (int x = 8; x < 56; x += 4)
                for (int ch = 0; ch < 3; ++ch) {
                    const int d = img.at(x, y, ch) - want[ch];
                    // Colour dodge only brightens, by at most the opacity's share of the way to white.
                    EXPECT_GE(d, -1);
                    EXPECT_LE(img.at(x, y, ch), brightest[ch] + 1);
                    lift += d;
                    if (d > 1) ++grains;
                }
        if (c.noise > 0) EXPECT_GT(grains, 0) << "the grain shows";
        else EXPECT_LT(std::abs(lift) / (12 * 12 * 3), 0.6);
    }
}
