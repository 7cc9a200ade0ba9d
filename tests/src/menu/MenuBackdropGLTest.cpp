// The menu's backdrop with the game's own assets, drawn off-screen as the player sees it.
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"
#include "state/Stores.hpp"
#include "tests/support/ImageMatch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace game;

namespace {

constexpr int kW = 640, kH = 360;

struct Services {
    render::HeadlessContext context{kW, kH};
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};
};

render::Image drawBackdrop(Services& s, float worldDetail) {
    state::resetStores();
    state::stores().settings.setSmaa(false);
    state::stores().settings.setDebug(false);  // no focus marker
    core::seedRandom(7);  // the same cloud puffs in both pictures
    SceneView view;
    MainMenuScene scene(view, s.loader, worldDetail);
    for (int i = 0; i < 6000 && !scene.ready(); ++i) {
        s.loader.waitForWorkers();
        s.loop.runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(scene.ready()) << "the backdrop loaded";
    s.context.bindScreen();
    view.frame(1.0 / 60, {kW, kH, 1});
    return s.context.read();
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
    Services s;
    const render::Image full = drawBackdrop(s, 1);
    const render::Image simplified = drawBackdrop(s, MainMenuEnvironment::kWorldDetail);
    if (const char* dir = std::getenv("VELLORIAN_TEST_IMAGES")) {
        render::writePng(std::string(dir) + "/backdrop-full-world.png", full);
        render::writePng(std::string(dir) + "/backdrop-simplified-world.png", simplified);
    }
    EXPECT_TRUE(testsupport::imagesMatch(simplified, full, {.max = 255, .mean = 0.25}));
    EXPECT_TRUE(testsupport::imagesMatch(blocks(simplified), blocks(full), {.max = 64, .mean = 0.25}));
    // Both show the warm wall at the top and the cliff at the bottom, not the loading scene.
    EXPECT_GT(full.at(kW / 2, 10, 0), 150) << "warm wall";
}
