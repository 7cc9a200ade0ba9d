/*
 * Draws the loading text centred in a layer over the window, looking the text up on each draw so
 * that a language change shows in the next frame.
 */
#include "src/loading/MainLoading.hpp"

#include "engine/ui/Overlay.hpp"
#include "engine/ui/TextBlock.hpp"
#include "engine/ui/Widgets.hpp"
#include "state/Language.hpp"

namespace game {
namespace {
// A third-level heading of the 16 px base font: 1.17em.
constexpr float kHeadingPx = 18.72f;
} // namespace

std::string_view MainLoading::text() { return state::currentLanguage().loaders.loading; }

void MainLoading::draw(const ui::Rect& window) {
    ui::beginLayer("##mainloading", window);
    const ui::TextStyle style{.size = kHeadingPx, .lineHeight = kHeadingPx * 1.2f, .colour = ui::hex(0xffffff)};
    // The block is built before it is placed, because centring needs its measured size. App lists
    // the same 18.72 among the overlay's font sizes, so change both together.
    const ui::TextBlock block(ui::Overlay::current().font(kHeadingPx), style, text(), 0);
    const ui::Rect at = ui::centred(window, block.width(), block.height());
    block.draw(ImGui::GetWindowDrawList(), at.x, at.y);
    ui::endLayer();
}

} // namespace game
