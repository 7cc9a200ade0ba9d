#pragma once
// The quit screen: end the running campaign (back to the play screen), or quit to the desktop
// through the host with exit code 0. Opening this screen is the confirmation; nothing more is asked.
#include "engine/ui/Widgets.hpp"
#include "src/menu/widgets/MenuStyle.hpp"

#include <functional>
#include <string_view>
#include <vector>

namespace game {

class QuitMenu {
public:
    explicit QuitMenu(std::function<void(int)> exit) : exit_(std::move(exit)) {}

    // Clears the campaign and the region, then opens the play screen.
    static void quitCampaign();
    void quitToDesktop() const { if (exit_) exit_(0); }

    // "Quit Campaign" while a campaign runs, then always "Quit to Desktop".
    static std::vector<std::string_view> buttons();
    void draw(ui::Flow& body);

private:
    std::function<void(int)> exit_;
    menu::ContentButtons buttons_;
};

} // namespace game
