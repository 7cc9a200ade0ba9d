#include "src/stages/MenuStage.hpp"

#include "engine/ui/Draw.hpp"
#include "engine/ui/Widgets.hpp"
#include "state/Stores.hpp"

#include <tuple>

namespace game {
namespace {
float targetOpacity() {
    const auto& s = state::stores();
    return s.init->initialized && s.menu->inMainMenu ? 1.0f : 0.0f;
}
} // namespace

MenuStage::MenuStage(SoundBank& sounds, std::function<void(int)> exit)
    : sounds_(sounds), content_(std::move(exit)) {
    auto& s = state::stores();
    fade_.snap(targetOpacity());
    watch_ = state::watch({&s.init, &s.menu, &s.campaign},
                          [&s] { return std::tuple(s.init->initialized, s.menu->inMainMenu, s.campaign->campaignId); },
                          [this] { rebuild(); });
    // Only the end of the splash fades; showing or hiding the menu later is immediate.
    shownWatch_ = state::watch({&s.menu}, [&s] { return s.menu->inMainMenu; }, [this] { fade_.snap(targetOpacity()); });
    rebuild();
}

void MenuStage::rebuild() {
    fade_.setTarget(targetOpacity(), ui::nowMs());
    setSounds();
}

void MenuStage::setSounds() {
    if (!state::stores().menu->inMainMenu) {
        soundsPending_.cancel();
        audio_.setLists(makeSoundList({}), makeSoundList({}));
        return;
    }
    // The loops decode beside the splash: until they are there the menu stays silent and looks
    // again shortly, instead of holding the game thread (and the splash's first frames) for them.
    if (!sounds_.ready({kMenuLoop, kRegionTheme})) {
        audio_.setLists(makeSoundList({}), makeSoundList({}));
        soundsPending_ = core::EventLoop::current().setTimeout(kSoundsPollMs, [this] { setSounds(); });
        return;
    }
    soundsPending_.cancel();
    // New sound objects on every rebuild: the loops start again from their beginning. Their
    // samples were decoded once for the run, so showing the menu costs no decoding.
    audio_.setLists(makeSoundList({{"menuloop", sounds_.sound(kMenuLoop), 1, true}}),
                    makeSoundList({{"region-theme", sounds_.sound(kRegionTheme), 1, true}}));
}

void MenuStage::handleKey(std::string_view key) {
    auto& s = state::stores();
    if (key == "escape" || key == "p") {
        if (!s.campaign->campaignId.empty()) s.menu.setInMainMenu(!s.menu->inMainMenu);
        return;
    }
    if (!s.menu->inMainMenu) return;
    if (key == "1") s.menu.setMenuScreen("new");
    else if (key == "2") s.menu.setMenuScreen("settings");
    else if (key == "3") s.menu.setMenuScreen("quit");
}

FrameLoop MenuStage::frameLoop() {
    const auto& s = state::stores();
    if (!s.init->initialized || !s.menu->inMainMenu) return FrameLoop::Never;
    return s.campaign->campaignId.empty() ? FrameLoop::Always : FrameLoop::Demand;
}

bool MenuStage::shown() { return state::stores().menu->inMainMenu; }

void MenuStage::draw(const ui::Rect& window) {
    if (!shown()) return;
    ui::beginLayer("##menu", window);
    const float o = opacity(ui::nowMs());
    // The whole stage fades, its 3D backdrop included: darken the backdrop by what is not yet shown.
    if (o < 1) ui::roundedBox(ImGui::GetWindowDrawList(), window, ui::hex(0x000000, 1 - o));
    {
        ui::OpacityScope fade(o);
        navigator_.draw(MainMenuNavigator::rowFor(window.w, window.h));
        content_.draw(MainMenuContent::boxFor(window.w, window.h));
    }
    ui::endLayer();
}

} // namespace game
