/*
 * Shows the screen named in the menu store, in a card that fits its content. Each draw first lets
 * sync swap the screen if the name has changed, then sizes the card by the height measured in the
 * draw before. drawScreen lays the screen out and measures it again for the next frame, so a
 * change in content reaches the card's size one frame later.
 */
#include "src/menu/screens/MainMenuContent.hpp"

#include "engine/ui/Draw.hpp"
#include "engine/ui/Widgets.hpp"
#include "state/Stores.hpp"

#include <algorithm>

namespace game {

// In a window 1000 high the box starts at 160 and is 760 high, which leaves 80 below it.
ui::Rect MainMenuContent::boxFor(float width, float height) {
    const float top = height * 0.16f;
    return {0, top, width, std::max(0.0f, height - top - height * 0.08f)};
}

float MainMenuContent::cardWidth(float width) { return std::min(width * 0.96f, 768.0f); }

void MainMenuContent::sync() {
    const std::string& wanted = state::stores().menu->menuScreen;
    // While the name stays the same the screen object is kept, and with it the state of its
    // inputs.
    if (wanted == screen_ && (wanted.empty() || !std::holds_alternative<std::monostate>(current_))) return;
    screen_ = wanted;
    // The old height belongs to another screen; a negative one makes the next draw lay the new
    // screen out unseen.
    contentHeight_ = -1;
    if (screen_ == "new") current_.emplace<PlayMenu>();
    else if (screen_ == "settings") current_.emplace<SettingsMenu>();
    else if (screen_ == "quit") current_.emplace<QuitMenu>(exit_);
    else current_.emplace<std::monostate>();
}

void MainMenuContent::draw(const ui::Rect& box) {
    // Screens are swapped here, before any is drawn, so a button that changes the open screen does
    // not destroy the object whose draw is still running.
    sync();
    if (std::holds_alternative<std::monostate>(current_)) return;
    const float w = cardWidth(box.w);
    // The card is as tall as its screen, at most as tall as the box; its height is known after the
    // screen's first layout, so that first frame is laid out but not shown.
    const float h = contentHeight_ < 0 ? box.h : std::min(contentHeight_, box.h);
    const ui::Rect card = ui::centred(box, w, h);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::PushClipRect(ui::topLeft(box), ui::bottomRight(box), true);
    {
        ui::OpacityScope hiddenUntilMeasured(contentHeight_ < 0 ? 0.0f : 1.0f);
        ui::dropShadow(dl, card, {.offsetY = 4, .blur = 16, .colour = ui::hex(0x000000, 105.0f / 255.0f), .radius = 16});
        ui::roundedBox(dl, card, ui::hex(0xffffff), 16);
        drawScreen(card);
    }
    ImGui::PopClipRect();
}

void MainMenuContent::drawScreen(const ui::Rect& card) {
    ui::beginScrollBody("##menucard", card);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    {
        // Room for the scroll bar is taken from the width only when there is something to scroll.
        ui::Flow body(origin.x, card.w - ImGui::GetStyle().ScrollbarSize * (ImGui::GetScrollMaxY() > 0 ? 1.0f : 0.0f),
                      ui::Edges::all(32), 16);
        std::visit(
            [&body](auto& screen) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(screen)>, std::monostate>) screen.draw(body);
            },
            current_);
    }
    // This position includes the scroll offset, so the height does not change as the card is
    // scrolled.
    contentHeight_ = ImGui::GetCursorPosY();
    ui::endScrollBody();
}

} // namespace game
