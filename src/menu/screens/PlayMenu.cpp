/*
 * Offers the campaigns and turns a press into changes of the stores. What is offered is worked out
 * from the stores on each draw, so nothing has to be refreshed when a campaign starts or debugging
 * is switched. For the main campaign, the wish to resume or not is recorded first, then the
 * campaign is set and the menu hidden.
 */
#include "src/menu/screens/PlayMenu.hpp"

#include "src/menu/widgets/Columns.hpp"
#include "src/saves/JourneySaver.hpp"
#include "state/Language.hpp"
#include "state/Stores.hpp"

namespace game {

// The campaign is set before the menu hides, so whatever reacts to the closing menu already finds
// the new id.
void PlayMenu::choose(std::string_view campaignId) {
    auto& s = state::stores();
    s.campaign.setCampaignId(std::string(campaignId));
    s.menu.setInMainMenu(false);
}

void PlayMenu::resume() { state::stores().menu.setInMainMenu(false); }

void PlayMenu::continueJourney() {
    journeys().requestResume(true);
    choose(kMain.id);
}

bool PlayMenu::offersJourney() {
    return state::stores().campaign->campaignId != kMain.id && journeys().hasJourney();
}

bool PlayMenu::offersContinue() { return !state::stores().campaign->campaignId.empty(); }

std::vector<PlayMenu::Campaign> PlayMenu::campaigns() {
    // The main campaign is always first; draw relies on this when it puts the development title
    // before index 1.
    std::vector<Campaign> out{kMain};
    if (state::stores().settings->debug) out.insert(out.end(), std::begin(kDevelopment), std::end(kDevelopment));
    return out;
}

void PlayMenu::draw(ui::Flow& body) {
    menu::heading(body, "Play");
    if (offersContinue()) {
        menu::band(body, "On-going campaigns");
        // These columns end with the block, before the next band is placed in the body.
        Columns columns(body);
        if (buttons_(columns, "Continue")) resume();
    }
    menu::band(body, "Campaigns");
    Columns columns(body);
    menu::title(columns, "Road to Rome");
    // The dash is written as its three UTF-8 bytes and the literal is split after them, because a
    // hex escape takes in every hex digit that follows: unsplit, the "a" of "a tale" would become
    // part of the last byte.
    menu::paragraph(columns,
                    "In the heart of the ancient republic, a new story unfolds\xE2\x80\x94" "a tale of ambition, cunning, and "
                    "resilience. A gripping real-time strategy campaign that takes you on an extraordinary journey from "
                    "the forgotten villages to the hallowed halls of power.");
    const std::vector<Campaign> offered = campaigns();
    if (offersJourney() && buttons_(columns, state::currentLanguage().journey.continueJourney)) continueJourney();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (i == 1) menu::title(columns, "Development (enabled by debug)");
        if (buttons_(columns, offered[i].label)) {
            // A new journey: the saved one stays whole until this campaign's first save replaces it.
            if (offered[i].id == kMain.id) journeys().requestResume(false);
            choose(offered[i].id);
        }
    }
}

} // namespace game
