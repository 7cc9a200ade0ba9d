// Showing and hiding the main menu on the game thread: the menu stage rebuilds its two looping
// sounds each time. With the sound bank the samples were decoded once; the reference decodes both
// WAVs again on every show, as the menu once did. The WAVs are the size of the game's (about 7 MB
// each); the embedded table's Brotli step comes on top of the reference in the game.
#include "engine/audio/AudioDevice.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "src/audio/SoundBank.hpp"
#include "src/audio/SoundLoader.hpp"
#include "src/stages/MenuStage.hpp"
#include "state/Stores.hpp"
#include "tests/support/WavFixture.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

// SDL's dummy audio driver: decoding needs an open output, playing needs no sound card.
struct DummyAudio {
    DummyAudio() { testing_audio::useDummyAudioDriver(); }
};

struct Fixture {
    Fixture() {
        state::resetStores();
        assets.files[game::MenuStage::kMenuLoop] = testing_audio::sineWav(80, 220, 44100);
        assets.files[game::MenuStage::kRegionTheme] = testing_audio::sineWav(80, 330, 44100);
        loop.dispatch([] { state::stores().init.setInitialized(true); });
    }
    ~Fixture() { state::resetStores(); }
    // One menu toggle as a key press makes it, then the 1 ms start timer.
    void toggle() {
        loop.dispatch([] {
            auto& menu = state::stores().menu;
            menu.setInMainMenu(!menu->inMainMenu);
        });
        clock.advance(1);
        loop.runDue();
    }
    DummyAudio driver;
    audio::AudioDevice device;
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testing_audio::FakeAssets assets;
};

void BM_MenuShowHide(benchmark::State& state) {
    Fixture f;
    game::SoundBank bank(f.assets);
    game::MenuStage menu(bank, [](int) {});
    f.toggle();
    f.toggle();
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f.toggle();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["worst_ms"] = worst;
    state.counters["decodes"] = bank.decodes();
    if (!f.device.open()) state.SkipWithError("no audio output");
}
BENCHMARK(BM_MenuShowHide)->Unit(benchmark::kMillisecond)->Iterations(40);

// What each show cost before: both loops read and decoded again.
void BM_MenuShowDecodingAgain(benchmark::State& state) {
    Fixture f;
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto a = game::loadSound(f.assets, game::MenuStage::kMenuLoop);
        auto b = game::loadSound(f.assets, game::MenuStage::kRegionTheme);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_MenuShowDecodingAgain)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
