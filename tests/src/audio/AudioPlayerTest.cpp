/*
 * Drives the audio player through its sound lists, the init and settings stores and a hand-moved
 * clock, then looks at the sounds themselves. The player starts its lists from a 1 ms timer once
 * the app is initialized, so a test changes the state, lets time pass and then checks. Gains and
 * pauses, in contrast, are expected at once, without the clock moving. The count from starts()
 * tells a sound that kept playing from one that was started again.
 */
#include "src/audio/AudioPlayer.hpp"
#include "src/audio/SoundLoader.hpp"

#include "engine/audio/AudioDevice.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Log.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"

#include "tests/support/WavFixture.hpp"

#include <gtest/gtest.h>

#include <optional>

using game::AudioPlayer;
using game::SoundEntry;
using game::makeSoundList;

namespace {
constexpr const char* kLoop = "/assets/stage-worldloop-CUOOADeR.wav";
constexpr const char* kTheme = "/assets/regiontheme-CLHZc3el.wav";
} // namespace

class AudioPlayerTest : public ::testing::Test {
protected:
    // Runs once, before the first fixture opens its device, so that the driver choice is in place
    // by then.
    static void SetUpTestSuite() { testing_audio::useDummyAudioDriver(); }
    // The assets must be filled before menuLists() loads from them. If the device does not open,
    // the failed ASSERT keeps the test body from running.
    void SetUp() override {
        assets.files[kLoop] = testing_audio::sineWav(0.5, 220);
        assets.files[kTheme] = testing_audio::sineWav(0.5, 330);
        ASSERT_TRUE(device.open()) << device.error();
    }

    // The menu stage's two lists, with fresh sound objects as a rebuilt owner makes them.
    std::pair<game::SoundList, game::SoundList> menuLists() {
        // The last two values are the entry's own volume, which multiplies the setting, and its
        // loop flag.
        return {makeSoundList({{"menuloop", game::loadSound(assets, kLoop), 1, true}}),
                makeSoundList({{"region-theme", game::loadSound(assets, kTheme), 1, true}})};
    }
    // Due timers run only in here, so a check placed before this call sees the state before any
    // timer has fired.
    void passMs(double ms) {
        clock.advance(ms);
        loop.runDue();
    }
    // Looks at the first entry only; the list must be neither null nor empty.
    static audio::Sound& sound(const game::SoundList& list) { return *list->front().audio; }

    // Declared before `loop`, which is constructed from it.
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    testing_audio::FakeAssets assets;
    audio::AudioDevice device;
};

TEST_F(AudioPlayerTest, NothingPlaysBeforeTheSplashIsDismissedThenBothStartOneMsLater) {
    auto [sfx, music] = menuLists();
    AudioPlayer player(sfx, music);
    // Far longer than the 1 ms start delay, which shows that the player waits for the init flag
    // and not just for time.
    passMs(5000);
    EXPECT_TRUE(sound(sfx).paused());
    EXPECT_TRUE(sound(music).paused());
    EXPECT_NEAR(sound(sfx).mixerGain(), 0.5, 1.0 / 128) << "gains are set even before anything plays";

    state::stores().init.setInitialized(true);
    EXPECT_TRUE(sound(music).paused()) << "the start waits for the 1 ms timer";
    passMs(1);
    EXPECT_FALSE(sound(sfx).paused());
    EXPECT_FALSE(sound(music).paused());
    EXPECT_TRUE(sound(sfx).loop());
    EXPECT_NEAR(sound(sfx).mixerGain(), 0.5, 1.0 / 128);    // sfxVolume default
    EXPECT_NEAR(sound(music).mixerGain(), 0.25, 1.0 / 128); // musicVolume default
}

TEST_F(AudioPlayerTest, VolumeChangesFollowWhilePlayingWithoutRestarting) {
    // With the flag already set, constructing the player is enough to schedule the start.
    state::stores().init.setInitialized(true);
    auto [sfx, music] = menuLists();
    AudioPlayer player(sfx, music);
    passMs(1);
    auto& s = state::stores().settings;
    s.setMusicVolume(0);
    // Checked before the clock moves, so the change must reach the mixer directly. Silence must be
    // exact, while other gains may be off by 1/128: 0.35 accepts about 0.342 to 0.358.
    EXPECT_NEAR(sound(music).mixerGain(), 0, 1e-9);
    EXPECT_FALSE(sound(music).paused()) << "a silent theme keeps playing";
    s.setMusicVolume(0.8);
    s.setSfxVolume(0.35);
    // Gives a restart scheduled by the volume changes time to happen, so that the start counts
    // below would show it.
    passMs(10);
    EXPECT_NEAR(sound(music).mixerGain(), 0.8, 1.0 / 128);
    EXPECT_NEAR(sound(sfx).mixerGain(), 0.35, 1.0 / 128);
    EXPECT_EQ(sound(music).starts(), 1);
    EXPECT_EQ(sound(sfx).starts(), 1);
}

TEST_F(AudioPlayerTest, EntryVolumeMultipliesTheSetting) {
    state::stores().init.setInitialized(true);
    state::stores().settings.setSfxVolume(0.5);
    auto sfx = makeSoundList({{"half", game::loadSound(assets, kLoop), 0.5, true}});
    // A null list is accepted and plays nothing. The gain is 0.5 * 0.5 = 0.25, and is set on
    // construction without a timer.
    AudioPlayer player(sfx, nullptr);
    EXPECT_NEAR(sound(sfx).mixerGain(), 0.25, 1.0 / 128);
}

TEST_F(AudioPlayerTest, ASoundThatCannotBeDecodedIsLoggedAndTheOtherStillPlays) {
    // Replaced before menuLists() loads it, so the theme is built from these bytes.
    assets.files[kTheme] = {'j', 'u', 'n', 'k'};
    state::stores().init.setInitialized(true);
    // Must exist before the start timer runs, as the failure is logged then.
    core::LogCapture log;
    auto [sfx, music] = menuLists();
    AudioPlayer player(sfx, music);
    passMs(1);
    EXPECT_EQ(log.count("Failed to play sound: region-theme"), 1u);
    EXPECT_FALSE(sound(sfx).paused());
    // A missing asset names its key as the cause.
    auto missing = makeSoundList({{"nowhere", game::loadSound(assets, "/assets/none.wav"), 1, true}});
    player.setLists(missing, nullptr);
    passMs(1);
    EXPECT_EQ(log.count("Failed to play sound: nowhere"), 1u);
    EXPECT_EQ(log.count("Asset not found: /assets/none.wav"), 1u);
}

TEST_F(AudioPlayerTest, NewListsPauseTheOldOnesAndStartTheirOwnFromTheBeginning) {
    state::stores().init.setInitialized(true);
    auto [sfx1, music1] = menuLists();
    AudioPlayer player(sfx1, music1);
    passMs(1);
    auto [sfx2, music2] = menuLists();  // same content, new objects: a rebuilt owner
    player.setLists(sfx2, music2);
    // The old sounds stop inside setLists, before the 1 ms timer that starts the new ones.
    EXPECT_TRUE(sound(sfx1).paused());
    EXPECT_TRUE(sound(music1).paused());
    passMs(1);
    EXPECT_FALSE(sound(sfx2).paused());
    EXPECT_EQ(sound(sfx2).starts(), 1);
    EXPECT_TRUE(sound(sfx1).paused()) << "the old lists stay paused";
    // Empty lists (the menu hidden) silence everything.
    player.setLists(nullptr, nullptr);
    // Lets a start that was left pending fire before the silence is checked.
    passMs(1);
    EXPECT_TRUE(sound(sfx2).paused());
    EXPECT_TRUE(sound(music2).paused());
}

TEST_F(AudioPlayerTest, OnlyTheLastListsGivenWithinOneTurnStart) {
    state::stores().init.setInitialized(true);
    auto [sfxA, musicA] = menuLists();
    auto [sfxB, musicB] = menuLists();
    AudioPlayer player(sfxA, musicA);
    // Arrives before the first lists' timer is due, so their start must be dropped: zero starts,
    // not one start followed by a pause.
    player.setLists(sfxB, musicB);
    passMs(1);
    EXPECT_EQ(sound(sfxA).starts(), 0);
    EXPECT_EQ(sound(musicA).starts(), 0);
    EXPECT_FALSE(sound(sfxB).paused());
}

TEST_F(AudioPlayerTest, GoingAwayCancelsThePendingStartAndPausesItsSounds) {
    state::stores().init.setInitialized(true);
    auto [sfx, music] = menuLists();
    {
        AudioPlayer player(sfx, music);
        passMs(1);
        ASSERT_FALSE(sound(sfx).paused());
    }
    // The player has left its scope, while the lists still hold the sounds and can be checked.
    EXPECT_TRUE(sound(sfx).paused());
    EXPECT_TRUE(sound(music).paused());
    auto [sfx2, music2] = menuLists();
    { AudioPlayer pending(sfx2, music2); }
    // The second player was destroyed before its 1 ms start was due; 5 ms would let a leftover
    // timer run, and none may remain active.
    passMs(5);
    EXPECT_EQ(sound(sfx2).starts(), 0);
    EXPECT_EQ(loop.activeTimers(), 0u);
}
