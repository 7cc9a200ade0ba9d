/*
 * Draws the statistics panel from scratch each frame: it opens a layer, takes the click, then
 * paints the background, the label and the history graph from the stats the panel owns. The click
 * is handled before the mode is read, so colours, text and bars of one frame belong to the same
 * view.
 */
#include "src/hud/FrameStatsPanel.hpp"

#include "engine/ui/Draw.hpp"
#include "engine/ui/Overlay.hpp"
#include "engine/ui/TextBlock.hpp"
#include "engine/ui/Widgets.hpp"

namespace game {
namespace {

struct Palette {
    std::uint32_t fg, bg;
};
Palette paletteFor(FrameStats::Mode m) {
    switch (m) {
    case FrameStats::Mode::Fps: return {0x00ffff, 0x000022};
    case FrameStats::Mode::Ms: return {0x00ff00, 0x002200};
    case FrameStats::Mode::Mb: return {0xff0088, 0x220011};
    }
    // Reached only by a value that is none of the enumerators.
    return {0xffffff, 0x000000};
}

} // namespace

void FrameStatsPanel::draw() {
    const ui::Rect r{0, 0, kWidth, kHeight};
    ui::beginLayer("##framestats", r);
    drawContent(r);
    ui::endLayer();
}

void FrameStatsPanel::drawContent(const ui::Rect& r) {
    ui::OpacityScope opacity(0.9f);
    ImGui::SetCursorScreenPos(ImVec2(0, 0));
    if (ImGui::InvisibleButton("##framestats:cycle", ImVec2(kWidth, kHeight))) stats_.cycle();
    const Palette p = paletteFor(stats_.mode());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ui::roundedBox(dl, r, ui::hex(p.bg));
    const ui::TextStyle style{.size = 9, .lineHeight = 15, .colour = ui::hex(p.fg)};
    const ui::TextBlock text(ui::Overlay::current().font(9), style, stats_.label(), 0);
    text.draw(dl, 3, 0);
    const FrameStats::Series& s = stats_.mode() == FrameStats::Mode::Fps ? stats_.fps()
                                  : stats_.mode() == FrameStats::Mode::Ms ? stats_.ms() : stats_.mb();
    const ui::Rect graph{3, 15, kWidth - 6, kHeight - 18};
    ui::roundedBox(dl, graph, ui::hex(p.fg, 0.25f));
    // The graph is 80 - 6 = 74 wide and holds 74 samples, so a bar is exactly 1 wide; changing one
    // constant alone makes bars fractional.
    const float bar = graph.w / static_cast<float>(FrameStats::kHistory);
    for (std::size_t i = 0; i < FrameStats::kHistory; ++i) {
        // Samples are fractions of the series' max: in this graph, 30 high, 0.5 gives a bar of 15
        // standing on the bottom edge.
        const float h = graph.h * s.history[i];
        const float x = graph.x + bar * static_cast<float>(i);
        dl->AddRectFilled(ImVec2(x, graph.bottom() - h), ImVec2(x + bar, graph.bottom()), ui::packed(ui::hex(p.fg)));
    }
}

} // namespace game
