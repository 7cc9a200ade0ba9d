/*
 * Draws the quit buttons that apply now and acts on the one pressed: ending the campaign only
 * changes the stores, while quitting to the desktop calls the host's function, if one was given.
 */
#include "src/menu/screens/QuitMenu.hpp"

#include "src/menu/widgets/Columns.hpp"
#include "state/Stores.hpp"

namespace game {

void QuitMenu::quitCampaign() {
    auto& s = state::stores();
    s.campaign.setCampaignId("");
    s.region.setRegionId("");
    s.menu.setMenuScreen("new");
}

std::vector<std::string_view> QuitMenu::buttons() {
    if (state::stores().campaign->campaignId.empty()) return {"Quit to Desktop"};
    return {"Quit Campaign", "Quit to Desktop"};
}

void QuitMenu::draw(ui::Flow& body) {
    menu::heading(body, "Quit");
    Columns columns(body);
    for (std::string_view b : buttons()) {
        if (!buttons_(columns, b)) continue;
        // The label itself decides the action, so this text must match the one in buttons(); any
        // other label quits to the desktop.
        if (b == "Quit Campaign") quitCampaign();
        else quitToDesktop();
    }
}

} // namespace game
