// Decoding on several threads at once, as the sound bank's preloads do. The first conversion of a
// process sets up process-wide state in the platform's audio layer, so each case here must be the
// first decode of its process (the test runner starts one process per test).
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/SoundData.hpp"

#include "tests/support/WavFixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST(SoundDecodeThreads, FirstDecodesStartedTogetherOnSeveralThreadsAllSucceed) {
    testing_audio::useDummyAudioDriver();
    audio::AudioDevice device;
    ASSERT_TRUE(device.open()) << device.error();
    // Short files at a rate the output must convert, so every thread reaches the converter set-up
    // within microseconds of the others.
    const auto wav = testing_audio::sineWav(0.01, 220, 22050);
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<const audio::SoundData>> results(kThreads);
    std::atomic<int> waiting{kThreads};
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                results[std::size_t(i)] = audio::SoundData::decode(wav);
            });
        }
    }
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(results[std::size_t(i)], nullptr);
        EXPECT_TRUE(results[std::size_t(i)]->decoded()) << results[std::size_t(i)]->error();
    }
}
