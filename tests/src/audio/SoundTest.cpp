/*
 * Exercises a single sound made from WAV bytes: play, pause, resume, gain, and the reason given
 * when it cannot play. Tests using the fixture open the device before creating a sound, because
 * decoding needs an open output. The last test leaves it closed on purpose.
 */
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/Sound.hpp"

#include "tests/support/WavFixture.hpp"

#include <gtest/gtest.h>

using testing_audio::sineWav;

class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_audio::useDummyAudioDriver(); }
    audio::AudioDevice device;
};

TEST_F(SoundTest, NewSoundIsPausedThenPlaysPausesAndResumesWithoutRestarting) {
    ASSERT_TRUE(device.open()) << device.error();
    auto wav = sineWav(0.5);
    auto s = audio::Sound::fromWav(wav);
    ASSERT_TRUE(s->decoded());
    EXPECT_TRUE(s->paused());
    // Keeps the half-second sound from ending by itself between the checks.
    s->setLoop(true);
    EXPECT_FALSE(s->play().has_value());
    EXPECT_FALSE(s->paused());
    s->pause();
    EXPECT_TRUE(s->paused());
    EXPECT_FALSE(s->play().has_value());
    EXPECT_FALSE(s->paused());
    EXPECT_EQ(s->starts(), 1) << "resuming must continue, not start again";
}

TEST_F(SoundTest, GainIsClampedAndReachesTheMixerWhilePlaying) {
    ASSERT_TRUE(device.open());
    auto wav = sineWav(0.5);
    auto s = audio::Sound::fromWav(wav);
    s->setLoop(true);
    ASSERT_FALSE(s->play().has_value());
    // Out-of-range gains are clamped to 0..1, so 1.7 is stored as 1 and -3 as 0. The last 0.5
    // shows that a sound silenced by clamping becomes audible again without a restart.
    struct Case { double in, stored; } cases[] = {{0.25, 0.25}, {1.7, 1.0}, {-3, 0.0}, {0.5, 0.5}};
    for (const Case& c : cases) {
        s->setGain(c.in);
        EXPECT_DOUBLE_EQ(s->gain(), c.stored);
        EXPECT_NEAR(s->mixerGain(), c.stored, 1.0 / 128);
    }
    EXPECT_FALSE(s->paused());
    EXPECT_EQ(s->starts(), 1);
}

TEST_F(SoundTest, UndecodableBytesGiveASoundThatSaysWhyItCannotPlay) {
    ASSERT_TRUE(device.open());
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'};
    auto s = audio::Sound::fromWav(junk);
    EXPECT_FALSE(s->decoded());
    auto why = s->play();
    ASSERT_TRUE(why.has_value());
    EXPECT_FALSE(why->empty());
    // A refused play() must not leave the sound marked as playing.
    EXPECT_TRUE(s->paused());
}

// Uses no fixture, so no device is created here; it needs a process in which no other test holds
// one open.
TEST(SoundWithoutDevice, CannotDecodeAndSaysSo) {
    auto wav = sineWav(0.1);
    auto s = audio::Sound::fromWav(wav);
    EXPECT_FALSE(s->decoded());
    // If play() succeeded, value_or would give "" and the comparison would fail.
    EXPECT_EQ(s->play().value_or(""), "no audio output is open");
}
