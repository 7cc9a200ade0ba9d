#pragma once
// The white card under the navigator that shows the open screen (play, settings or quit), or
// nothing when no screen is open. Each screen is built anew when it opens.
#include "engine/ui/Layout.hpp"
#include "src/menu/screens/PlayMenu.hpp"
#include "src/menu/screens/QuitMenu.hpp"
#include "src/menu/screens/SettingsMenu.hpp"

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace game {

class MainMenuContent {
public:
    explicit MainMenuContent(std::function<void(int)> exit) : exit_(std::move(exit)) {}

    // The content box in a window of `width` x `height`: under the 16vh navigator, down to 8vh above
    // the bottom.
    static ui::Rect boxFor(float width, float height);
    // The card's width in a window `width` wide: 96vw, at most 768 px.
    static float cardWidth(float width);

    // Follows `menuScreen`: builds the screen that is open now (or none).
    void sync();
    void draw(const ui::Rect& box);

    const std::string& screen() const { return screen_; }
    SettingsMenu* settings() { return std::get_if<SettingsMenu>(&current_); }
    PlayMenu* play() { return std::get_if<PlayMenu>(&current_); }
    QuitMenu* quit() { return std::get_if<QuitMenu>(&current_); }

private:
    void drawScreen(const ui::Rect& bodyRect);

    std::function<void(int)> exit_;
    std::string screen_;
    std::variant<std::monostate, PlayMenu, SettingsMenu, QuitMenu> current_;
    float contentHeight_ = -1;  // of the screen at its last draw; -1 before its first
};

} // namespace game
