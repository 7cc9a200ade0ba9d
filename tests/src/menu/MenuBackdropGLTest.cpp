// The menu's backdrop with the game's own assets, drawn off-screen as the player sees it.
#include "engine/render/headless/HeadlessContext.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"
#include "tests/support/ImageMatch.hpp"
#include "tests/support/Services.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace game;

namespace {

constexpr int kW = 640, kH = 360;

// The backdrop's first frame; `withWorld` false hides the distant world before it is drawn.
render::Image drawBackdrop(testsupport::Services& s, render::HeadlessContext& context, float worldDetail,
                           bool withWorld = true) {
    testsupport::resetProcessState(7);  // the same cloud puffs and grain in every picture
    state::stores().settings.setSmaa(false);
    state::stores().settings.setDebug(false);  // no focus marker
    SceneView view;
    MainMenuScene scene(view, s.loader, worldDetail);
    EXPECT_TRUE(s.waitUntilReady(scene)) << "the backdrop loaded";
    const auto& world = scene.environment().world().mesh();
    EXPECT_TRUE(world) << "the distant world is built";
    if (world && !withWorld) {
        // The scene holds the same mesh: hiding it through the scene graph hides what is drawn.
        view.scene().traverse([&](render::Node& n) {
            if (&n == world.get()) n.visible = false;
        });
    }
    context.bindScreen();
    view.frame(1.0 / 60, {kW, kH, 1});
    return context.read();
}

// Each 4 x 4 block averaged: what the eye takes in, where a silhouette one pixel to the side
// makes a single full-scale difference at full resolution.
render::Image blocks(const render::Image& image) {
    constexpr int k = 4;
    render::Image out;
    out.width = image.width / k;
    out.height = image.height / k;
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx) sum += image.at(x * k + dx, y * k + dy, c);
                out.rgba[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 4 + std::size_t(c)] =
                    std::uint8_t((sum + k * k / 2) / (k * k));
            }
    return out;
}

} // namespace

TEST(MenuBackdropGLTest, SimplifiedDistantWorldLooksLikeTheFullOne) {
    render::HeadlessContext context{kW, kH};
    testsupport::Services services(host::AssetTable::instance());
    const render::Image full = drawBackdrop(services, context, 1);
    const render::Image simplified = drawBackdrop(services, context, MainMenuEnvironment::kWorldDetail);
    const render::Image withoutWorld = drawBackdrop(services, context, 1, false);
    if (const char* dir = std::getenv("VELLORIAN_TEST_IMAGES")) {
        render::writePng(std::string(dir) + "/backdrop-full-world.png", full);
        render::writePng(std::string(dir) + "/backdrop-simplified-world.png", simplified);
        render::writePng(std::string(dir) + "/backdrop-without-world.png", withoutWorld);
    }
    EXPECT_TRUE(testsupport::imagesMatch(simplified, full, {.max = 255, .mean = 0.25}));
    EXPECT_TRUE(testsupport::imagesMatch(blocks(simplified), blocks(full), {.max = 64, .mean = 0.25}));
    // The comparison means something only while the world shows: without it the picture is far
    // from both.
    for (const render::Image* picture : {&full, &simplified}) {
        const render::ImageDifference d = render::compareImages(*picture, withoutWorld);
        EXPECT_GT(d.mean, 4 * 0.25) << "the world is in the picture: " << d.describe();
    }
}
