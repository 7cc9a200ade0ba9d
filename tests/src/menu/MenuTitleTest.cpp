// The backdrop's title: "VELLORIAN" in the game's title font, a ghost in the swelling title group.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/scene/Color.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"
#include "state/Stores.hpp"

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
    state::resetStores();
    core::ManualClock clock(0);
    core::EventLoop loop(clock);
    TitleFontOnly source;
    assets::AssetLoader loader(source, loop, {.workers = 1});
    game::SceneView view;
    view.resize({320, 240, 1});
    {
        game::MainMenuScene scene(view, loader);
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
        loader.waitForWorkers();
        loop.runDue();
    }
}

} // namespace
