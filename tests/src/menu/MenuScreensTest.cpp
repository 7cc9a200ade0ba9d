/*
 * Runs the menu's navigator and screens against the process-wide stores, through simulated clicks
 * or direct calls. A click on the navigator writes a screen name into the menu store; the content
 * reads that name when drawn or synced and builds the matching screen, which in turn writes the
 * settings, campaign and region. Slider and number field changes reach the settings only after 128
 * ms on a clock moved by hand, so tests must let that time pass before they look at the store.
 */
#include "src/menu/screens/MainMenuContent.hpp"
#include "src/menu/screens/MainMenuNavigator.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"
#include "tests/support/HeadlessUi.hpp"

#include <gtest/gtest.h>

#include <tuple>

using namespace game;

class MenuScreensTest : public ::testing::Test {
protected:
    void passMs(double ms) {
        clock.advance(ms);
        loop.runDue();
    }
    // Takes the window size from the overlay on each call, so a resized window is laid out anew at
    // the next frame.
    void drawMenu() {
        ui::Overlay& o = ui.overlay();
        navigator.draw(MainMenuNavigator::rowFor(o.width(), o.height()));
        content.draw(MainMenuContent::boxFor(o.width(), o.height()));
    }
    // Members are built in this order and destroyed in reverse: the loop needs the clock, the
    // fresh process state comes before the UI and menu that use the stores, and the exit list
    // comes before the content whose callback appends to it.
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    testing_ui::HeadlessUi ui{1280, 720};
    MainMenuNavigator navigator;
    std::vector<int> exits;
    MainMenuContent content{[this](int code) { exits.push_back(code); }};
    state::Stores& s = state::stores();
};

TEST_F(MenuScreensTest, NavigatorButtonsOpenCloseAndSwitchScreens) {
    auto draw = [this] { drawMenu(); };
    // The middle of the navigator row: the row takes 0.16 of the window's height (80 of 500 in the
    // layout test below), so its centre is at 0.08, here 57.6.
    const float y = 720 * 0.08f;
    ui.frame(draw);
    ui.click(640, y, draw);  // "Settings", the middle button
    EXPECT_EQ(s.menu->menuScreen, "settings");
    // The click only changes the store; a further frame lets the content build the screen before
    // the test asks for it.
    ui.frame(draw);
    EXPECT_NE(content.settings(), nullptr);
    ui.click(640, y, draw);
    EXPECT_EQ(s.menu->menuScreen, "") << "the selected button closes its screen";
    ui.click(640, y, draw);
    ui.click(1280 - 100, y, draw);  // "Quit" while the settings are open
    EXPECT_EQ(s.menu->menuScreen, "quit");
    ui.click(100, y, draw);
    EXPECT_EQ(s.menu->menuScreen, "new");
    ui.frame(draw);
    EXPECT_NE(content.play(), nullptr);
}

TEST_F(MenuScreensTest, ContentShowsNothingForAnUnknownScreenAndBuildsEachScreenAnew) {
    s.menu.setMenuScreen("bogus");
    content.sync();
    EXPECT_EQ(content.play(), nullptr);
    EXPECT_EQ(content.settings(), nullptr);
    EXPECT_EQ(content.quit(), nullptr);
    // Set before the settings screen exists, so the slider must take its first value from the
    // store: 0.6 shows as 60.
    s.settings.setMusicVolume(0.6);
    s.menu.setMenuScreen("settings");
    content.sync();
    ASSERT_NE(content.settings(), nullptr);
    EXPECT_EQ(content.settings()->musicVolume().shownText(), "60");
}

TEST_F(MenuScreensTest, PlayScreenOffersDevelopmentScenesOnlyWhileDebuggingAndContinueOnlyDuringACampaign) {
    s.settings.setDebug(false);
    EXPECT_EQ(PlayMenu::campaigns().size(), 1u);
    EXPECT_EQ(PlayMenu::campaigns()[0].label, "Begin your Journey");
    EXPECT_FALSE(PlayMenu::offersContinue());
    s.settings.setDebug(true);
    std::vector<std::string_view> labels;
    for (const auto& c : PlayMenu::campaigns()) labels.push_back(c.label);
    // The order counts too: the campaign stays first and the development scenes follow it.
    EXPECT_EQ(labels, (std::vector<std::string_view>{"Begin your Journey", "Color Calibration", "Loading Screen",
                                                     "Terrain Editor", "Close-up Terrain Test", "Texture Test"}));
    s.campaign.setCampaignId("demo");
    EXPECT_TRUE(PlayMenu::offersContinue());
}

TEST_F(MenuScreensTest, ChoosingACampaignReachesWatchersAsOneChangeAndKeepsThePlayScreen) {
    s.menu.setMenuScreen("new");
    std::vector<std::tuple<std::string, bool>> seen;
    // Both fields form one compared value, so a change to either wakes the watcher.
    auto c = state::watch({&s.campaign, &s.menu}, [this] { return std::tuple(s.campaign->campaignId, s.menu->inMainMenu); },
                          [&] { seen.emplace_back(s.campaign->campaignId, s.menu->inMainMenu); });
    {
        // Watchers hear of the changes when the batch ends, so its block must close before the
        // count is checked. Told separately, the watcher could see the new campaign while still in
        // the main menu.
        state::Batch inputEvent;
        PlayMenu::choose("loading_test");
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_tuple(std::string("loading_test"), false));
    EXPECT_EQ(s.menu->menuScreen, "new");
    PlayMenu::resume();
    EXPECT_FALSE(s.menu->inMainMenu);
}

TEST_F(MenuScreensTest, QuitScreenEndsTheCampaignOrAsksTheHostToExitWithZero) {
    EXPECT_EQ(QuitMenu::buttons(), std::vector<std::string_view>{"Quit to Desktop"});
    s.campaign.setCampaignId("original");
    s.region.setRegionId("north");
    s.menu.setMenuScreen("quit");
    EXPECT_EQ(QuitMenu::buttons(), (std::vector<std::string_view>{"Quit Campaign", "Quit to Desktop"}));
    // Ending a campaign clears its region as well, and leads to the play screen with the main menu
    // still up.
    QuitMenu::quitCampaign();
    EXPECT_EQ(s.campaign->campaignId, "");
    EXPECT_EQ(s.region->regionId, "");
    EXPECT_EQ(s.menu->menuScreen, "new");
    EXPECT_TRUE(s.menu->inMainMenu);
    // Leaving is only a request through this callback, so the test process carries on and can read
    // the code.
    QuitMenu quit([this](int code) { exits.push_back(code); });
    quit.quitToDesktop();
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(MenuScreensTest, SettingsWriteTheStoreThroughTheirConversions) {
    s.menu.setMenuScreen("settings");
    content.sync();
    SettingsMenu& m = *content.settings();
    // Volumes are stored as shares of 1 and shown as percentages: 0.25 shows 25, and a move to 40
    // stores 0.4. The resolution is stored as shown.
    EXPECT_EQ(m.musicVolume().shownText(), "25");
    EXPECT_EQ(m.sfxVolume().shownText(), "50");
    EXPECT_EQ(m.renderResolution().shownText(), "1x");
    m.musicVolume().move(40);
    m.renderResolution().move(1.25);
    passMs(127);
    EXPECT_EQ(s.settings->musicVolume, 0.25);
    passMs(1);
    EXPECT_DOUBLE_EQ(s.settings->musicVolume, 0.4);
    EXPECT_EQ(s.settings->renderResolution, 1.25);
    m.smaa().toggle();
    EXPECT_FALSE(s.settings->smaa);

    ASSERT_NE(m.debugUnits(), nullptr);
    // The number passes the maximum of 8192 into the store while it is being typed; leaving the
    // field replaces it with the clamped one.
    m.debugUnits()->type("9000");
    passMs(128);
    EXPECT_EQ(s.settings->debugUnits, 9000);
    m.debugUnits()->blur();
    EXPECT_EQ(s.settings->debugUnits, 8192);
    m.sync();
    EXPECT_EQ(m.debugUnits()->text(), "8192");
    // Far beyond an int. Converting such a double directly is undefined in C++, so the setting has
    // to be pinned to the largest int first.
    m.debugUnits()->type("99999999999999");
    passMs(128);
    EXPECT_EQ(s.settings->debugUnits, INT_MAX) << "a huge typed number saturates";

    m.debug().toggle();
    // Syncing adds or removes the block to match the setting, so debugUnits() must be asked again
    // afterwards and not kept across the call.
    m.sync();
    EXPECT_EQ(m.debugUnits(), nullptr) << "the debug-units block hides with debugging";
    m.debug().toggle();
    m.sync();
    EXPECT_NE(m.debugUnits(), nullptr);
}

// Lays every screen out in a full frame, in both languages and at a small and a large window, so
// ImGui's own checks (active in debug and sanitizer builds) see every widget.
TEST_F(MenuScreensTest, EveryScreenLaysOutInBothLanguages) {
    auto draw = [this] { drawMenu(); };
    // With a campaign set, the play and quit screens lay out their additional buttons too.
    s.campaign.setCampaignId("original");
    for (const char* language : {"en", "fr"}) {
        s.settings.setLanguage(language);
        for (auto [w, h] : {std::pair{640.0f, 360.0f}, std::pair{1920.0f, 1080.0f}}) {
            ui.overlay().setHeadlessSize(w, h);
            for (const char* screen : {"new", "settings", "quit"}) {
                // Each pass ends on "quit" and starts on "new", so only the very first name can
                // already be in the store.
                if (s.menu->menuScreen != screen) s.menu.setMenuScreen(screen);
                // ImGui can size a window from its previous frame's content, so the second frame
                // sees settled sizes.
                for (int i = 0; i < 2; ++i) ui.frame(draw);
                EXPECT_EQ(content.screen(), screen);
            }
        }
    }
}

TEST(MenuLayout, CardAndBoxFollowTheWindow) {
    // 768 is 40 percent of 1920, while 576 nearly fills 600: a narrow window gives the card a
    // larger share.
    EXPECT_EQ(MainMenuContent::cardWidth(1920), 768);
    EXPECT_FLOAT_EQ(MainMenuContent::cardWidth(600), 576);
    // The box begins right below the navigator row, 0.16 of 1000 = 160, and its 760 leave 80 free
    // at the bottom.
    const ui::Rect box = MainMenuContent::boxFor(1000, 1000);
    EXPECT_FLOAT_EQ(box.y, 160);
    EXPECT_FLOAT_EQ(box.h, 760);
    EXPECT_FLOAT_EQ(MainMenuNavigator::rowFor(1000, 500).h, 80);
}
