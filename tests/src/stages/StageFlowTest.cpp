/*
 * Drives the splash, menu, game and loading stages through the shared state stores and checks what
 * they report, with a hand-moved clock in place of real time. Input goes in through the event
 * loop, whose dispatch scope opens a state batch around each task, and the tests then read store
 * fields or ask the stages directly. Timers run only when the clock has been advanced and the loop
 * is told to run what is due, so the timed tests act, pass time, then check. Sound and drawing run
 * on a dummy audio driver, generated WAV data and a headless UI.
 */
#include "src/loading/MainLoading.hpp"
#include "src/stages/GameStage.hpp"
#include "src/stages/MenuStage.hpp"
#include "src/stages/SplashStage.hpp"

#include "engine/audio/AudioDevice.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"
#include "tests/support/HeadlessUi.hpp"
#include "tests/support/WavFixture.hpp"

#include <gtest/gtest.h>

using namespace game;

class StageFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_audio::useDummyAudioDriver(); }
    void SetUp() override {
        // The batch is alive for the whole task and ends only after it returns, so it spans every
        // store write the task makes.
        loop.setDispatchScope([](const core::Task& t) {
            state::Batch batch;
            t();
        });
        assets.files[MenuStage::kMenuLoop] = testing_audio::sineWav(0.3, 220);
        assets.files[MenuStage::kRegionTheme] = testing_audio::sineWav(0.3, 330);
    }
    // Advancing the clock runs nothing by itself; the timers that have come due fire in runDue(),
    // after the whole step has been added.
    void passMs(double ms) {
        clock.advance(ms);
        loop.runDue();
    }
    // A key press as the root delivers it: inside one dispatch.
    void press(std::string_view key) {
        loop.dispatch([&] { MenuStage::handleKey(key); });
    }
    // The loop is built from the clock, and members are constructed in declaration order, so the
    // clock has to stay above it.
    core::ManualClock clock;
    core::EventLoop loop{clock};
    testsupport::FreshProcess fresh;
    // Bound once per test and still used after resetProcessState() further down, so a reset has to
    // leave the stores object where it is.
    state::Stores& s = state::stores();
    testing_audio::FakeAssets assets;
};

TEST_F(StageFlowTest, SplashEndsOneSecondAfterTheLastPressAndKeysHeldDownKeepItUp) {
    SplashStage splash;
    EXPECT_FALSE(splash.fadingOut());
    loop.dispatch([&] { splash.dismiss(); });
    EXPECT_TRUE(splash.fadingOut());
    // A held key repeats every 30 ms for two seconds.
    for (int i = 0; i < 66; ++i) {
        passMs(30);
        loop.dispatch([&] { splash.dismiss(); });
    }
    // The repeats cover 66 x 30 = 1980 ms, nearly twice the one-second wait, so this holds only if
    // each press starts the wait again.
    EXPECT_FALSE(s.init->initialized);
    // 999 ms and then 1 ms pin the limit: still up just before 1000 ms after the last press, gone
    // at exactly 1000.
    passMs(999);
    EXPECT_FALSE(s.init->initialized);
    passMs(1);
    EXPECT_TRUE(s.init->initialized);
}

TEST_F(StageFlowTest, SplashFadeAndPulseFollowTheirCurves) {
    SplashStage splash;
    EXPECT_EQ(splash.fadeOpacity(clock.nowMs()), 1);
    splash.dismiss();
    // The opacity is a function of the time passed in, so the curve is sampled at future moments
    // while the clock stands still.
    const double t0 = clock.nowMs();
    const float mid = splash.fadeOpacity(t0 + 500);
    EXPECT_GT(mid, 0.05f);
    EXPECT_LT(mid, 0.3f);  // "ease" is past 80 % of the way at half time
    EXPECT_EQ(splash.fadeOpacity(t0 + 1000), 0);
    EXPECT_FLOAT_EQ(SplashStage::pulseOpacity(0), 0.8f);
    EXPECT_FLOAT_EQ(SplashStage::pulseScale(500), 1.1f);
    EXPECT_FLOAT_EQ(SplashStage::pulseOpacity(1500), 1.0f);
    EXPECT_FLOAT_EQ(SplashStage::pulseScale(2000), 1.0f);
}

TEST_F(StageFlowTest, MenuKeysFollowTheStageRules) {
    press("1");  // on the splash: the play screen is open when the menu appears
    EXPECT_EQ(s.menu->menuScreen, "new");
    press("escape");
    press("p");
    EXPECT_TRUE(s.menu->inMainMenu) << "no campaign: Escape and P do nothing";
    press("2");
    EXPECT_EQ(s.menu->menuScreen, "settings");
    // The key of the open screen closes it, while the key of another screen switches straight
    // over, as from "new" to "settings" above.
    press("2");
    EXPECT_EQ(s.menu->menuScreen, "");
    press("3");
    EXPECT_EQ(s.menu->menuScreen, "quit");
    press("x");
    EXPECT_EQ(s.menu->menuScreen, "quit");

    // Once a campaign id is set, Escape closes the menu and P brings it back. The screen name
    // stays "quit" after closing, which is what makes an ignored "1" visible.
    s.campaign.setCampaignId("loading_test");
    press("escape");
    EXPECT_FALSE(s.menu->inMainMenu);
    press("1");
    EXPECT_EQ(s.menu->menuScreen, "quit") << "screen keys act only while the menu is shown";
    press("p");
    EXPECT_TRUE(s.menu->inMainMenu);
}

TEST_F(StageFlowTest, VisibilityAndFrameLoopsFollowTheStoreFields) {
    struct Case {
        bool initialized, inMainMenu;
        const char* campaign;
        bool gameShown, gamePaused;
        FrameLoop game, menu;
    };
    // In these rows the game loop runs exactly when the game is not paused. The menu loop is Never
    // while initialization is pending or the menu is hidden, Always with no campaign behind it,
    // and Demand over a campaign.
    const Case cases[] = {
        {false, true, "", false, true, FrameLoop::Never, FrameLoop::Never},                    // splash
        {true, true, "", false, true, FrameLoop::Never, FrameLoop::Always},                    // menu
        {true, false, "original", true, false, FrameLoop::Always, FrameLoop::Never},           // game
        {true, true, "original", true, true, FrameLoop::Never, FrameLoop::Demand},             // menu over game
        {true, false, "unknown", true, false, FrameLoop::Always, FrameLoop::Never},            // unknown id: shown, black
    };
    for (const Case& c : cases) {
        // Each row sets just three fields, so the reset keeps anything else from carrying over
        // between rows.
        testsupport::resetProcessState();
        s.init.setInitialized(c.initialized);
        s.menu.setInMainMenu(c.inMainMenu);
        s.campaign.setCampaignId(c.campaign);
        SCOPED_TRACE(std::string(c.campaign) + (c.initialized ? " initialized" : "") + (c.inMainMenu ? " menu" : ""));
        EXPECT_EQ(GameStage::shown(), c.gameShown);
        EXPECT_EQ(GameStage::paused(), c.gamePaused);
        EXPECT_EQ(GameStage::frameLoop(), c.game);
        EXPECT_EQ(MenuStage::frameLoop(), c.menu);
        // Depends on inMainMenu alone: the menu counts as shown on the splash row too, although
        // its frame loop is Never there.
        EXPECT_EQ(MenuStage::shown(), c.inMainMenu);
    }
}

namespace {
// Counts live scenes through a reference to the test's own counter, which must therefore outlive
// the stage that owns the scenes.
struct ProbeScene final : CampaignScene {
    explicit ProbeScene(int& counter) : alive(counter) { ++alive; }
    ~ProbeScene() override { --alive; }
    bool ready() const override { return isReady; }
    int& alive;
    bool isReady = false;
};
} // namespace

TEST_F(StageFlowTest, GameStageBuildsTheChosenCampaignAndTearsDownTheOld) {
    int alive = 0;
    CampaignRegistry registry;
    registry.add("loading_test", [&](CampaignContext&) { return std::make_unique<ProbeScene>(alive); });
    registry.add("demo", [&](CampaignContext&) { return std::make_unique<ProbeScene>(alive); });
    GameStage stage(registry, {});
    s.init.setInitialized(true);
    EXPECT_EQ(stage.scene(), nullptr);
    loop.dispatch([&] { PlayMenu::choose("loading_test"); });
    ASSERT_NE(stage.scene(), nullptr);
    EXPECT_EQ(stage.sceneId(), "loading_test");
    auto* probe = static_cast<ProbeScene*>(stage.scene());
    // The answer follows the scene's ready() at the moment of asking: flipping the flag changes it
    // with no dispatch in between.
    EXPECT_TRUE(stage.loading());
    probe->isReady = true;
    EXPECT_FALSE(stage.loading());
    loop.dispatch([&] { PlayMenu::choose("loading_test"); });
    EXPECT_EQ(stage.scene(), probe) << "choosing the running campaign keeps it";
    loop.dispatch([&] { PlayMenu::choose("demo"); });
    EXPECT_EQ(alive, 1) << "the previous scene is torn down";
    // Two builds for three choices so far, since repeating "loading_test" built nothing.
    EXPECT_EQ(stage.builds(), 2);
    loop.dispatch([&] { PlayMenu::choose("nothing-known"); });
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(stage.scene(), nullptr);
    EXPECT_TRUE(GameStage::shown()) << "an unknown campaign still shows the black stage";
}

TEST_F(StageFlowTest, MenuSoundsWaitForTheSplashAndRestartWhenTheMenuReturns) {
    audio::AudioDevice device;
    ASSERT_TRUE(device.open());
    SoundBank sounds(assets);
    // The game decodes the loops beside the splash; here they are done before the stage is built.
    sounds.preload({MenuStage::kMenuLoop, MenuStage::kRegionTheme});
    sounds.waitForPreloads();
    MenuStage menu(sounds, [](int) {});
    auto sfx = menu.audio().sfx();
    auto music = menu.audio().music();
    ASSERT_EQ(sfx->size(), 1u);
    EXPECT_EQ(sfx->front().id, "menuloop");
    EXPECT_EQ(music->front().id, "region-theme");
    passMs(2000);
    EXPECT_TRUE(sfx->front().audio->paused()) << "nothing plays on the splash";

    loop.dispatch([&] { s.init.setInitialized(true); });
    passMs(1);
    // Fetched again after the change of state. These handles keep the old sound objects reachable
    // once the menu's own lists are empty, so the test can see that they were paused and not
    // merely dropped.
    auto playingSfx = menu.audio().sfx();
    auto playingMusic = menu.audio().music();
    EXPECT_FALSE(playingSfx->front().audio->paused());
    EXPECT_FALSE(playingMusic->front().audio->paused());
    EXPECT_NEAR(playingMusic->front().audio->mixerGain(), 0.25, 1.0 / 128);

    loop.dispatch([&] { PlayMenu::choose("loading_test"); });
    passMs(1);
    EXPECT_TRUE(menu.audio().sfx()->empty());
    EXPECT_TRUE(playingSfx->front().audio->paused());
    EXPECT_TRUE(playingMusic->front().audio->paused());

    // With a campaign chosen, Escape opens the menu again instead of being ignored.
    press("escape");
    passMs(1);
    auto back = menu.audio().sfx();
    ASSERT_EQ(back->size(), 1u);
    EXPECT_NE(back->front().audio, playingSfx->front().audio) << "new sound objects: the loop starts over";
    EXPECT_FALSE(back->front().audio->paused());
    EXPECT_EQ(back->front().audio->starts(), 1);
    EXPECT_EQ(sounds.decodes(), 2) << "each WAV is decoded once however often the menu returns";
}

TEST_F(StageFlowTest, MenuFadesInOnlyAtTheEndOfTheSplash) {
    SoundBank sounds(assets);
    MenuStage menu(sounds, [](int) {});
    EXPECT_EQ(menu.opacity(clock.nowMs()), 0);
    loop.dispatch([&] { s.init.setInitialized(true); });
    const double t0 = clock.nowMs();
    EXPECT_GT(menu.opacity(t0 + 500), 0.5f);
    EXPECT_LT(menu.opacity(t0 + 500), 1.0f);
    EXPECT_EQ(menu.opacity(t0 + 1000), 1);
    // With the clock itself at the end of the fade, hiding gives 0 and returning gives 1 at the
    // same instant; a second fade would begin at 0 again.
    clock.advance(1000);
    s.campaign.setCampaignId("demo");
    loop.dispatch([&] { s.menu.setInMainMenu(false); });
    EXPECT_EQ(menu.opacity(clock.nowMs()), 0);
    press("escape");
    EXPECT_EQ(menu.opacity(clock.nowMs()), 1) << "shown again at once, without a fade";
}

TEST_F(StageFlowTest, LoadingTextFollowsTheLanguage) {
    EXPECT_EQ(MainLoading::text(), "Loading, please wait...");
    s.settings.setLanguage("fr");
    EXPECT_EQ(MainLoading::text(), "Chargement, veuillez patienter...");
}

TEST_F(StageFlowTest, SplashAndMenuLayOut) {
    testing_ui::HeadlessUi ui(1280, 720);
    SplashStage splash;
    SoundBank sounds(assets);
    MenuStage menu(sounds, [](int) {});
    ui.frame([&] {
        splash.draw({0, 0, 1280, 720});
        menu.draw({0, 0, 1280, 720});
        MainLoading::draw({0, 0, 1280, 720});
    });
    // The one explicit check. Otherwise the test shows that all three draws run within a single UI
    // frame, and that the later two leave the splash's cursor choice in place.
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_None) << "the pointer is hidden over the splash";
}
