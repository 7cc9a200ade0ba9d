/*
 * Checks that the sound bank decodes each asset once and hands out a separate sound for each
 * request. Sounds for one key share their samples, while pause state, gain and start count belong
 * to the single sound. decodes() exposes the caching, and a failed decode counts and is kept like
 * a successful one.
 */
#include "src/audio/SoundBank.hpp"

#include "engine/audio/AudioDevice.hpp"
#include "tests/support/WavFixture.hpp"

#include <gtest/gtest.h>

namespace {
constexpr const char* kBankLoop = "/assets/loop-00000000.wav";
constexpr const char* kBankTheme = "/assets/theme-00000000.wav";
} // namespace

class SoundBankTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_audio::useDummyAudioDriver(); }
    void SetUp() override {
        assets.files[kBankLoop] = testing_audio::sineWav(0.5, 220);
        assets.files[kBankTheme] = testing_audio::sineWav(0.5, 330);
        // Decoding needs an open device, so a failure here stops the test before it asks the bank
        // for sounds.
        ASSERT_TRUE(device.open()) << device.error();
    }
    audio::AudioDevice device;
    testing_audio::FakeAssets assets;
};

TEST_F(SoundBankTest, EachKeyDecodesOnceAndEveryRequestIsAFreshSoundAtItsBeginning) {
    game::SoundBank bank(assets);
    // The repeated key is deliberate: three preloaded keys and the three requests after them must
    // add up to two decodes.
    bank.preload({kBankLoop, kBankTheme, kBankLoop});
    auto first = bank.sound(kBankLoop);
    auto second = bank.sound(kBankLoop);
    auto theme = bank.sound(kBankTheme);
    EXPECT_EQ(bank.decodes(), 2);
    ASSERT_NE(first, second);
    // Compares what data() returns for both sounds, not the samples' contents: equal bytes decoded
    // twice would not do.
    EXPECT_EQ(first->data(), second->data()) << "the samples are shared";
    EXPECT_NE(first->data(), theme->data());
    for (const auto& s : {first, second, theme}) {
        EXPECT_TRUE(s->decoded());
        EXPECT_TRUE(s->paused());
        EXPECT_EQ(s->starts(), 0);
    }
}

TEST_F(SoundBankTest, SoundsOverOneDataPlayPauseAndTakeGainsIndependently) {
    game::SoundBank bank(assets);
    // Without a preload, the bank decodes on the first request.
    auto a = bank.sound(kBankLoop), b = bank.sound(kBankLoop);
    // The samples last half a second; looping keeps either sound from running out before the last
    // checks.
    a->setLoop(true);
    b->setLoop(true);
    a->setGain(0.25);
    b->setGain(0.75);
    // play() returns the reason for a failure, so an empty optional means it started.
    ASSERT_FALSE(a->play().has_value());
    ASSERT_FALSE(b->play().has_value());
    EXPECT_NEAR(a->mixerGain(), 0.25, 1.0 / 128);
    EXPECT_NEAR(b->mixerGain(), 0.75, 1.0 / 128);
    a->pause();
    EXPECT_TRUE(a->paused());
    EXPECT_FALSE(b->paused()) << "pausing one instance leaves the other playing";
    b->setGain(0.5);
    EXPECT_NEAR(a->mixerGain(), 0.25, 1.0 / 128) << "gain belongs to the instance, not the samples";
    EXPECT_NEAR(b->mixerGain(), 0.5, 1.0 / 128);
    // Drops this test's hold on the first sound while the second still uses the same samples.
    a.reset();
    EXPECT_FALSE(b->paused()) << "an instance going away stops only itself";
    EXPECT_EQ(b->starts(), 1);
}

TEST_F(SoundBankTest, AMissingOrBrokenAssetGivesASoundThatSaysWhyOnEveryRequest) {
    // Stored before the bank exists, so the valid theme from SetUp is never decoded here.
    assets.files[kBankTheme] = {'n', 'o', 't', ' ', 'w', 'a', 'v'};
    game::SoundBank bank(assets);
    struct Case { const char* key; const char* why; } cases[] = {
        {"/assets/none.wav", "Asset not found: /assets/none.wav"},
        {kBankTheme, nullptr},  // the decoder's own words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The second round must get a sound with the same kind of answer from the remembered
        // failure: two keys asked twice make four requests but two decodes.
        for (int i = 0; i < 2; ++i) {
            auto s = bank.sound(c.key);
            ASSERT_NE(s, nullptr);
            EXPECT_FALSE(s->decoded());
            auto why = s->play();
            ASSERT_TRUE(why.has_value());
            if (c.why) EXPECT_EQ(*why, c.why);
            else EXPECT_FALSE(why->empty());
        }
    }
    EXPECT_EQ(bank.decodes(), 2) << "a failure is remembered, not retried on every request";
}
