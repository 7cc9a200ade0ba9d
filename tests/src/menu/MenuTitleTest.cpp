// The backdrop's title: "VELLORIAN" in the game's title font, a ghost in the swelling title group.
#include "engine/render/scene/Color.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"
#include "tests/support/Services.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

// Serves the title font (Debian's copy of the same GFS Neohellenic) and nothing else: the cliff's
// model and maps fail to load, which the scene survives.
class TitleFontOnly final : public assets::AssetSource {
public:
    std::optional<assets::AssetFile> read(std::string_view key) const override {
        if (key != game::MainMenuScene::kTitleFont) return std::nullopt;
        std::ifstream in("/usr/share/fonts/opentype/neohellenic/GFSNeohellenic.otf", std::ios::binary);
        return assets::AssetFile{{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, "application/font-sfnt"};
    }
};

TEST(MenuTitle, VellorianIsAFaintCentredTextInTheSwellingGroup) {
    TitleFontOnly source;
    testsupport::Services services(source, {.workers = 1});
    testsupport::FreshProcess fresh;
    game::SceneView view;
    view.resize({320, 240, 1});
    {
        game::MainMenuScene scene(view, services.loader);
        const render::Text* title = scene.titleText();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->parent(), &scene.title());
        EXPECT_EQ(scene.title().scale, glm::vec3(0.94f));
        EXPECT_EQ(title->text(), "VELLORIAN");
        EXPECT_EQ(title->position, glm::vec3(0, 9, -128));
        EXPECT_EQ(title->scale, glm::vec3(1));
        EXPECT_FLOAT_EQ(title->fontSize(), 5.8f);
        EXPECT_EQ(title->textMaterial().color, render::hexColor(0xffffff));
        EXPECT_FLOAT_EQ(title->textMaterial().opacity, 0.04f);
        // Centred both ways on its position: nine capitals about 5 em wide; the line's box is
        // centred, so capitals (no descenders) stand a little above the middle.
        const render::Box3& box = title->geometry->boundingBox();
        EXPECT_NEAR(box.center().x, 0, 0.3f);
        EXPECT_NEAR(box.center().y, 0, 0.15f * 5.8f);
        EXPECT_GT(box.max.x - box.min.x, 4 * 5.8f);
        services.loader.waitForWorkers();
        services.loop.runDue();
    }
}

// Once stopped, the swell and the rise stay stopped while the scene exists, even when the title
// and the camera are put back below their stops: returning to the menu must not replay them.
TEST(MenuTitle, SwellAndRiseNeverStartAgainOnceStopped) {
    TitleFontOnly source;
    testsupport::Services services(source, {.workers = 1});
    testsupport::FreshProcess fresh;
    game::SceneView view;
    view.resize({320, 240, 1});
    game::MainMenuScene scene(view, services.loader);
    render::Node* title = nullptr;
    view.scene().traverse([&](render::Node& n) {
        if (&n == &scene.title()) title = &n;
    });
    ASSERT_NE(title, nullptr);
    // A few frames short of their stops (the whole easing takes 693 and 409 frames).
    title->scale = glm::vec3(0.9699f);
    view.camera().position.y = 8.0399f;
    for (int frame = 0; frame < 20; ++frame) view.runFrameUpdates(1.0 / 60);
    EXPECT_GE(title->scale.x, 0.97f);
    EXPECT_GE(view.camera().position.y, 8.04f);
    title->scale = glm::vec3(0.94f);
    view.camera().position.y = 8;
    for (int frame = 0; frame < 20; ++frame) view.runFrameUpdates(1.0 / 60);
    EXPECT_EQ(title->scale, glm::vec3(0.94f)) << "the swell started again";
    EXPECT_EQ(view.camera().position.y, 8.0f) << "the rise started again";
    services.loader.waitForWorkers();
    services.loop.runDue();
}

} // namespace
