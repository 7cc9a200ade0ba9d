// The original campaign's scene sounds come from the shared bank: every return from the menu (and
// every new scene) gets new sound objects that start from the beginning, without decoding again.
#include "src/campaigns/original/RegionScene.hpp"
#include "src/campaigns/original/WorldScene.hpp"

#include "engine/audio/AudioDevice.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "state/Stores.hpp"
#include "tests/support/WavFixture.hpp"

#include <gtest/gtest.h>

namespace game {
namespace {

// Sends two scenes in turn into the main menu and back, all over one SoundBank, and compares the
// sound objects found on each visit. Entering the menu empties the effects list, and leaving it
// fills the list with new objects over samples that the bank already holds.
TEST(SceneSoundsFromTheBank, EachReturnAndEachNewSceneStartsFreshSoundsOverSamplesDecodedOnce) {
    testing_audio::useDummyAudioDriver();
    state::resetStores();
    core::ManualClock clock;
    core::EventLoop loop{clock};
    audio::AudioDevice device;
    ASSERT_TRUE(device.open()) << device.error();
    testing_audio::FakeAssets assets;
    assets.files[std::string(RegionScene::kLoop)] = testing_audio::sineWav(0.2, 220);
    assets.files[std::string(RegionScene::kTheme)] = testing_audio::sineWav(0.2, 330);
    SoundBank bank(assets);
    auto& menu = state::stores().menu;
    menu.setInMainMenu(false);
    // Keeps the last sound alive, so a new one cannot be given the same address and the comparison
    // of pointers stays meaningful.
    std::shared_ptr<audio::Sound> previous;
    for (int scene = 0; scene < 2; ++scene) {
        SceneSounds sounds(&bank, {{"region-loop", RegionScene::kLoop}}, {{"region-theme", RegionScene::kTheme}});
        for (int visit = 0; visit < 2; ++visit) {
            SCOPED_TRACE(testing::Message() << "scene " << scene << ", visit " << visit);
            const auto& loop = sounds.player().sfx()->front().audio;
            EXPECT_TRUE(loop->decoded());
            EXPECT_NE(loop, previous) << "a new sound object, from its beginning";
            EXPECT_EQ(loop->starts(), 0);
            // Copied before the menu opens, because loop refers to an entry of the list that is
            // about to be emptied.
            previous = loop;
            menu.setInMainMenu(true);
            EXPECT_TRUE(sounds.player().sfx()->empty());
            menu.setInMainMenu(false);
        }
    }
    // Two files, the loop and the theme, over four visits.
    EXPECT_EQ(bank.decodes(), 2) << "each file decoded once, however often the scene comes back";
    previous.reset();
    state::resetStores();
}

} // namespace
} // namespace game
