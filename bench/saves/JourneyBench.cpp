// Saving and resuming the original campaign with 8192 citizens (the most the settings allow):
// - Snapshot: the game thread's share of a save (copies of the records, the tick order, the clock);
// - EncodeAndWrite: the worker's share (CBOR, Brotli, checksum, the atomic write), with the file size;
// - Begin / Resume: from the play screen's click to the first drawable frame of region "dev" on the
//   software renderer: a new campaign against a resumed journey (read, checked, put back).
// Run: build/bench/saves/bench_journey
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/campaigns/original/JourneyCapture.hpp"
#include "src/campaigns/original/OriginalCampaign.hpp"
#include "src/entities/Worlds.hpp"
#include "src/saves/JourneySaver.hpp"
#include "state/Stores.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1280, kHeight = 720, kCitizens = 8192;

struct Services {
    render::HeadlessContext context{kWidth, kHeight};
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};
    fs::path folder = fs::temp_directory_path() / ("vellorian-bench-journey-" + std::to_string(::getpid()));
};
Services& services() {
    static Services s;
    return s;
}

void startStores() {
    state::resetStores();
    state::stores().settings.setDebug(false);
    state::stores().settings.setDebugUnits(kCitizens);
    state::stores().time.setTimeMultiplier(768);
    state::stores().region.setRegionId("dev");
    core::seedRandom(27);
}

// The campaign from the click (its construction) to its first frame with everything loaded.
void openAndSettle(game::SceneView& view, std::unique_ptr<game::OriginalCampaign>& campaign) {
    auto& s = services();
    campaign = std::make_unique<game::OriginalCampaign>(game::OriginalCampaignDesc{.view = &view, .loader = &s.loader});
    for (int i = 0; i < 6000 && !campaign->ready(); ++i) {
        s.loader.waitForWorkers();
        s.loop.runDue();
        s.context.bindScreen();
        view.frame(1.0 / 60, {kWidth, kHeight, 1});
        s.context.finish();
        if (!campaign->ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    services().context.bindScreen();
    view.frame(1.0 / 60, {kWidth, kHeight, 1});
    s.context.finish();
}

// A city at its start at x768: all 8192 citizens alive, the most a snapshot ever copies.
struct City {
    game::SceneView view;
    std::unique_ptr<game::OriginalCampaign> campaign;
    City() {
        startStores();
        game::journeys().detach();
        campaign = std::make_unique<game::OriginalCampaign>(game::OriginalCampaignDesc{.view = &view, .loader = &services().loader});
        view.resize({kWidth, kHeight, 1});
    }
    ~City() {
        campaign.reset();
        state::resetStores();
    }
};

void Snapshot(benchmark::State& st) {
    City city;
    for (auto _ : st) {
        auto j = game::captureJourney(city.campaign->npcs().scheduler(), std::nullopt);
        benchmark::DoNotOptimize(j);
        st.PauseTiming();
        j = {};  // freed off the clock: the worker frees it in play
        st.ResumeTiming();
    }
    st.counters["citizens"] = double(game::NPCWorld().size());
}
BENCHMARK(Snapshot)->Unit(benchmark::kMillisecond)->Iterations(20);

void EncodeAndWrite(benchmark::State& st) {
    City city;
    const auto j = game::captureJourney(city.campaign->npcs().scheduler(), std::nullopt);
    fs::create_directories(services().folder);
    game::JourneySaver saver(services().folder / game::kJourneyFileName);
    for (auto _ : st) {
        saver.save(j);
        saver.flush();
    }
    st.counters["file_bytes"] = double(fs::file_size(saver.file()));
    st.counters["citizens"] = double(j.npcs.size());
}
BENCHMARK(EncodeAndWrite)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The reading's parts: the file's checks, Brotli and CBOR to a document, and the records built
// from it with every field checked (no worlds touched).
void Decode(benchmark::State& st) {
    std::string file;
    {
        City city;
        file = game::encodeJourney(game::captureJourney(city.campaign->npcs().scheduler(), std::nullopt));
    }
    for (auto _ : st) {
        auto d = game::decodeJourney(file);
        if (!d.journey) st.SkipWithError(d.error.c_str());
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond)->Iterations(5);

void Begin(benchmark::State& st) {
    {
        // Once before timing: the models and textures are cached by key for the run, so both
        // Begin and Resume are measured with them decoded, as a second journey of a run would be.
        startStores();
        game::journeys().detach();
        game::SceneView view;
        std::unique_ptr<game::OriginalCampaign> campaign;
        openAndSettle(view, campaign);
    }
    for (auto _ : st) {
        st.PauseTiming();
        startStores();
        game::journeys().detach();
        auto view = std::make_unique<game::SceneView>();
        std::unique_ptr<game::OriginalCampaign> campaign;
        st.ResumeTiming();
        openAndSettle(*view, campaign);
        st.PauseTiming();
        campaign.reset();
        view.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(Begin)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void Resume(benchmark::State& st) {
    fs::create_directories(services().folder);
    {
        City city;  // the journey to resume: a full city, saved
        game::journeys().attach(services().folder);
        city.campaign->saveJourney();
        game::journeys().flush();
    }
    for (auto _ : st) {
        st.PauseTiming();
        state::resetStores();
        state::stores().settings.setDebug(false);
        game::journeys().requestResume(true);
        auto view = std::make_unique<game::SceneView>();
        std::unique_ptr<game::OriginalCampaign> campaign;
        st.ResumeTiming();
        openAndSettle(*view, campaign);
        st.PauseTiming();
        if (!campaign->resumed()) {
            st.SkipWithError("the journey was not resumed");
            break;
        }
        st.counters["citizens"] = double(game::NPCWorld().size());
        campaign.reset();  // saves the journey again as it ends
        view.reset();
        game::journeys().flush();  // that write is the ended campaign's, not the next click's
        st.ResumeTiming();
    }
    game::journeys().detach();
    fs::remove_all(services().folder);
}
BENCHMARK(Resume)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
