// What the scene's labels cost on the software renderer. Run: build/bench/render/bench_text
//   BM_GlyphsFirstUse   a fresh atlas rendering the 95 printable ASCII glyphs of the label font
//                       (paid once per run, spread over the frames that first show each glyph)
//   BM_LabelsRefresh    16 NPC debug labels refreshed with new numbers: their once-a-second work
//   BM_LabelsFrame      a 1280 x 720 frame of a lit ground under 0 or 16 labels (64 text lines)
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Light.hpp"
#include "src/entities/Factories.hpp"
#include "src/entities/Worlds.hpp"
#include "src/entities/npc/appearance/NPCDebugLabel.hpp"
#include "src/models/fonts/Fonts.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720, kLabels = 16;

struct Labels {
    core::ManualClock clock{0};
    core::EventLoop loop{clock};
    render::Scene scene;
    std::vector<std::shared_ptr<game::NPCEntity>> npcs;
    std::vector<std::shared_ptr<render::Node>> roots;
    std::vector<std::unique_ptr<game::NPCDebugLabel>> labels;

    explicit Labels(int count) {
        for (int i = 0; i < count; ++i) {
            auto npc = game::createNPC({.region = "dev"});
            auto root = std::make_shared<render::Node>();
            root->position = {float(i % 4) * 4 - 6, 0.45f, float(i / 4) * 4 - 6};
            scene.add(root);
            labels.push_back(std::make_unique<game::NPCDebugLabel>(npc, *root));
            npcs.push_back(std::move(npc));
            roots.push_back(std::move(root));
        }
        refresh(0);
    }
    ~Labels() {
        labels.clear();
        game::NPCWorld().clear();
    }
    // New needs and desires for every NPC, so every line but the decision is laid out again.
    void refresh(int step) {
        for (std::size_t n = 0; n < npcs.size(); ++n) {
            for (std::size_t k = 0; k < 4; ++k) {
                npcs[n]->needs[k].current = 0.001 * double((step + int(n * 7 + k * 13)) % 1000);
                npcs[n]->desires[k].current = 0.0001 * double((step * 3 + int(n * 11 + k)) % 10000);
            }
            npcs[n]->health.current = 1 - 0.01 * double(step % 100);
            labels[n]->refresh();
        }
    }
};

void BM_GlyphsFirstUse(benchmark::State& state) {
    const auto file = game::labelFontFile();
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(file.begin(), file.end());
    for (auto _ : state) {
        auto font = render::SdfFont::load(bytes, "DejaVu Sans");
        for (char32_t c = 0x20; c < 0x7f; ++c) benchmark::DoNotOptimize(font->glyph(c));
    }
    state.counters["glyphs"] = 95;
}
BENCHMARK(BM_GlyphsFirstUse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LabelsRefresh(benchmark::State& state) {
    Labels labels(kLabels);
    int step = 1;
    for (auto _ : state) labels.refresh(step++);
    state.counters["labels"] = kLabels;
}
BENCHMARK(BM_LabelsRefresh)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LabelsFrame(benchmark::State& state) {
    static render::HeadlessContext context(kWidth, kHeight);
    Labels labels(int(state.range(0)));
    auto groundMaterial = std::make_shared<render::StandardMaterial>();
    groundMaterial->color = render::hexColor(0x7a8c5a);
    auto ground = std::make_shared<render::Mesh>(render::makePlane(64, 64), groundMaterial);
    ground->rotation.x = -1.5707963f;
    labels.scene.add(ground);
    auto sun = std::make_shared<render::DirectionalLight>();
    sun->position = {10, 20, 5};
    labels.scene.add(sun);
    // The region's view: an orthographic camera from (90, 100, 90) at zoom 100.
    auto camera = std::make_shared<render::OrthographicCamera>(
        render::OrthographicCameraDesc{-kWidth / 2.0f, kWidth / 2.0f, kHeight / 2.0f, -kHeight / 2.0f, -2048, 2048, 100});
    camera->position = {90, 100, 90};
    camera->lookAt({0, 0, 0});
    camera->updateMatrixWorld();
    for (auto& l : labels.labels) l->face(camera->worldPosition());
    render::Renderer renderer;
    for (int i = 0; i < 2; ++i) {  // programs, uploads
        context.bindScreen();
        renderer.render(labels.scene, *camera, kWidth, kHeight);
    }
    context.finish();
    for (auto _ : state) {
        context.bindScreen();
        renderer.render(labels.scene, *camera, kWidth, kHeight);
        context.finish();
    }
    state.counters["draws"] = renderer.stats().drawCalls;
}
BENCHMARK(BM_LabelsFrame)->ArgName("labels")->Arg(0)->Arg(kLabels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
