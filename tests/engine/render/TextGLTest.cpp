// Distance-field text drawn off-screen: where it lands, how big, how opaque, and what it shows over.
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/text/Text.hpp"
#include "tests/engine/render/TextFont.hpp"

#include <gtest/gtest.h>

#include <climits>

using namespace render;

namespace {

constexpr int kSide = 128;

struct Ink {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;  // inclusive, y from the top
    bool empty() const { return x1 < 0; }
    float centerX() const { return (float(x0) + float(x1) + 1) / 2; }
    float centerY() const { return (float(y0) + float(y1) + 1) / 2; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// The pixels whose green channel passes `threshold` (text is drawn white or green here).
Ink inkOf(const Image& img, int threshold = 100) {
    Ink ink;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y, 1) > threshold) {
                ink.x0 = std::min(ink.x0, x);
                ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x);
                ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}

class TextGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context = std::make_unique<HeadlessContext>(kSide, kSide);
        font = testsupport::dejaVuSans();
    }
    static void TearDownTestSuite() {
        context.reset();
        font.reset();
    }
    static inline std::unique_ptr<HeadlessContext> context;
    static inline std::shared_ptr<SdfFont> font;

    // Looking down -Z at the XY plane from `z` (behind the plane when negative), one unit a pixel,
    // the origin at the image's centre.
    static std::shared_ptr<OrthographicCamera> camera(float z = 10) {
        auto cam = std::make_shared<OrthographicCamera>(
            OrthographicCameraDesc{-kSide / 2.0f, kSide / 2.0f, kSide / 2.0f, -kSide / 2.0f, 0.1f, 1000, 1});
        cam->position = {0, 0, z};
        cam->lookAt({0, 0, 0});
        return cam;
    }
    Image draw(Scene& scene, Camera& cam) {
        context->bindScreen();
        renderer.render(scene, cam, kSide, kSide);
        return context->read();
    }
    Renderer renderer;
};

TEST_F(TextGLTest, TextLandsCentredOnItsNodeAtItsFontSize) {
    ASSERT_NE(font, nullptr);
    struct Case { glm::vec2 at; float size; };
    const Case cases[] = {{{0, 0}, 20}, {{-30, 20}, 20}, {{25, -15}, 40}, {{0, 0}, 80}};
    for (const auto& c : cases) {
        Scene scene;
        auto text = std::make_shared<Text>(font, "H", c.size);
        text->position = {c.at, 0};
        scene.add(text);
        auto cam = camera();
        const Ink ink = inkOf(draw(scene, *cam));
        ASSERT_FALSE(ink.empty()) << c.size;
        // DejaVu's capitals stand 0.729 em tall; the H's side bearings are equal.
        EXPECT_NEAR(ink.height(), 0.729f * c.size, 1.5f) << c.size;
        EXPECT_NEAR(ink.centerX(), kSide / 2.0f + c.at.x, 1.0f) << c.size;
        EXPECT_NEAR(ink.centerY(), kSide / 2.0f - c.at.y, 0.05f * c.size + 1) << c.size;
    }
}

TEST_F(TextGLTest, FillOpacityBlendsTheColourOverWhatIsBehind) {
    struct Case { float opacity; int expected; };
    // White comes out of the tone mapping at 232 and is blended after the sRGB encoding.
    const Case cases[] = {{1, 232}, {0.5f, 116}, {0.04f, 9}};
    for (const auto& c : cases) {
        Scene scene;
        auto text = std::make_shared<Text>(font, "I", 100);
        text->textMaterial().opacity = c.opacity;
        scene.add(text);
        auto cam = camera();
        const Image img = draw(scene, *cam);
        const Ink stem = inkOf(img, c.expected / 2);
        ASSERT_FALSE(stem.empty()) << c.opacity;
        EXPECT_NEAR(img.at(int(stem.centerX()), int(stem.centerY()), 1), c.expected, 2) << c.opacity;
    }
}

TEST_F(TextGLTest, DepthTestedTextHidesBehindANearerBoxAndOverEverythingTextDoesNot) {
    struct Case { bool depthTest; bool shown; };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        Scene scene;
        auto red = std::make_shared<BasicMaterial>();
        red->color = {1, 0, 0};
        auto box = std::make_shared<Mesh>(makeBox(100, 100, 1), red);
        box->position.z = 2;  // between the camera and the text
        scene.add(box);
        auto text = std::make_shared<Text>(font, "H", 40);
        text->textMaterial().depthTest = c.depthTest;
        text->renderOrder = 1;
        scene.add(text);
        auto cam = camera();
        EXPECT_EQ(!inkOf(draw(scene, *cam)).empty(), c.shown) << "depth test " << c.depthTest;
    }
}

TEST_F(TextGLTest, TextReadsFromBothSides) {
    for (float z : {10.0f, -10.0f}) {
        Scene scene;
        scene.add(std::make_shared<Text>(font, "H", 40));
        auto cam = camera(z);
        EXPECT_FALSE(inkOf(draw(scene, *cam)).empty()) << "camera at z " << z;
    }
}

TEST_F(TextGLTest, AChangedStringIsLaidOutAgain) {
    Scene scene;
    auto text = std::make_shared<Text>(font, "I", 30);
    text->textMaterial().color = hexColor(0x00ff00);
    scene.add(text);
    auto cam = camera();
    const Ink one = inkOf(draw(scene, *cam));
    text->setText("IIIII");
    const Ink five = inkOf(draw(scene, *cam));
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(five.empty());
    // Five stems with four advances between them; still centred on the node.
    EXPECT_NEAR(five.width() - one.width(), 4 * font->glyph(U'I').advance * 30, 1.5f);
    EXPECT_NEAR(five.centerX(), one.centerX(), 1.0f);
    EXPECT_EQ(five.height(), one.height());
}

} // namespace
