// The menu stage is built in the splash's second frame, while its loops may still be decoding on
// a worker: it must not wait for them (the splash would freeze), and it takes them once they are
// there, before the splash ends.
#include "src/stages/MenuStage.hpp"

#include "engine/audio/AudioDevice.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "state/Stores.hpp"
#include "tests/support/WavFixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace game {
namespace {

// Serves its files only once the test opens the gate: a decode still running.
struct GatedAssets final : assets::AssetSource {
    testing_audio::FakeAssets files;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::optional<assets::AssetFile> read(std::string_view key) const override {
        open.wait();
        return files.read(key);
    }
};

TEST(MenuSoundsPending, TheStageIsBuiltWhileItsLoopsDecodeAndTakesThemOnceDecoded) {
    testing_audio::useDummyAudioDriver();
    state::resetStores();
    core::ManualClock clock;
    core::EventLoop loop{clock};
    audio::AudioDevice device;
    ASSERT_TRUE(device.open()) << device.error();
    GatedAssets assets;
    assets.files.files[MenuStage::kMenuLoop] = testing_audio::sineWav(0.3, 220);
    assets.files.files[MenuStage::kRegionTheme] = testing_audio::sineWav(0.3, 330);
    SoundBank bank(assets);
    bank.preload({MenuStage::kMenuLoop, MenuStage::kRegionTheme});

    // A stage that waits for the decoding would wait for ever here: a watchdog opens the gate
    // after a long while, and says so.
    std::promise<void> built;
    bool waited = false;
    std::thread watchdog([&, done = built.get_future()] {
        if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return;
        waited = true;
        assets.gate.set_value();
    });
    auto menu = std::make_unique<MenuStage>(bank, [](int) {});
    built.set_value();
    watchdog.join();
    ASSERT_FALSE(waited) << "building the menu stage waited for the decoding";
    assets.gate.set_value();
    EXPECT_TRUE(menu->audio().sfx()->empty()) << "silent until the loops are there";

    bank.waitForPreloads();
    clock.advance(MenuStage::kSoundsPollMs);
    loop.runDue();
    ASSERT_EQ(menu->audio().sfx()->size(), 1u);
    EXPECT_EQ(menu->audio().sfx()->front().id, "menuloop");
    EXPECT_TRUE(menu->audio().sfx()->front().audio->decoded());
    EXPECT_EQ(menu->audio().music()->front().id, "region-theme");
    EXPECT_EQ(loop.activeTimers(), 0u) << "it stops looking once it has them";
    EXPECT_EQ(bank.decodes(), 2);
    menu.reset();
    state::resetStores();
}

} // namespace
} // namespace game
