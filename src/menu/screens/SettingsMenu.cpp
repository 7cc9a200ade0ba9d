/*
 * Lays out the settings inputs and ties them to the settings store in both directions. Each draw
 * starts with sync, which copies the store's values into the inputs; a change by the user goes
 * through the input's onChange to a setter and comes back with the next sync. The store therefore
 * decides what is shown, and a setting changed elsewhere appears here too.
 */
#include "src/menu/screens/SettingsMenu.hpp"

#include "src/menu/widgets/Columns.hpp"
#include "src/menu/widgets/Label.hpp"
#include "src/menu/widgets/MenuStyle.hpp"
#include "state/Language.hpp"
#include "state/Stores.hpp"

#include <climits>
#include <cmath>

namespace game {
namespace {

state::SettingsStore& settings() { return state::stores().settings; }

// The volume sliders work in whole percent; the store keeps the fraction.
double toPercent(double fraction) { return fraction * 100; }
// Must stay the inverse of toPercent, since sync converts back what the slider wrote: 50 is stored
// as 0.5 and shown as 50 again.
double toFraction(double percent) { return percent / 100; }

// Rounds to the nearest whole number, halves away from zero, so 2.5 gives 3. NaN is handled first
// because clamping would let it through and rounding it gives no defined number.
int toUnits(double v) {
    // The store holds a whole count; a typed number beyond int's range saturates instead of wrapping.
    if (std::isnan(v)) return 0;
    // Clamped before rounding, since long may be no wider than int and the rounding itself could
    // then overflow.
    return static_cast<int>(std::lround(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

} // namespace

// The callbacks capture nothing and look the store up when they run, so they hold no pointer into
// this object, which is replaced whenever another screen opens.
SettingsMenu::SettingsMenu()
    : music_({.value = toPercent(settings()->musicVolume),
              .onChange = [](double v) { settings().setMusicVolume(toFraction(v)); },
              .min = 0, .max = 100, .step = 5, .id = "Settings:musicVolume"}),
      sfx_({.value = toPercent(settings()->sfxVolume),
            .onChange = [](double v) { settings().setSfxVolume(toFraction(v)); },
            .min = 0, .max = 100, .step = 5, .id = "Settings:sfxVolume"}),
      resolution_({.value = settings()->renderResolution, .suffix = "x",
                   .onChange = [](double v) { settings().setRenderResolution(v); },
                   .min = 0.25, .max = 2, .step = 0.25, .id = "Settings:renderResolution"}),
      smaa_({.checked = settings()->smaa, .onChange = [](bool v) { settings().setSmaa(v); }, .id = "Settings:smaa"}),
      debug_({.checked = settings()->debug, .onChange = [](bool v) { settings().setDebug(v); }, .id = "Settings:debug"}) {
    if (settings()->debug) debugUnits_ = makeDebugUnits();
}

std::unique_ptr<NumberInput> SettingsMenu::makeDebugUnits() {
    return std::make_unique<NumberInput>(NumberInputDesc{
        .value = static_cast<double>(settings()->debugUnits),
        .onChange = [](double v) { settings().setDebugUnits(toUnits(v)); },
        .min = 0, .max = static_cast<double>(state::kMaxDebugUnits), .id = "Settings:debugUnits"});
}

void SettingsMenu::sync() {
    const state::SettingsState& s = settings().state();
    music_.setValue(toPercent(s.musicVolume));
    sfx_.setValue(toPercent(s.sfxVolume));
    resolution_.setValue(s.renderResolution);
    smaa_.setChecked(s.smaa);
    debug_.setChecked(s.debug);
    // Made only when missing, so the same input lives on from frame to frame while debugging stays
    // on. The value is set last, when it is certain whether the input exists.
    if (s.debug && !debugUnits_) debugUnits_ = makeDebugUnits();
    if (!s.debug) debugUnits_.reset();
    if (debugUnits_) debugUnits_->setValue(s.debugUnits);
}

void SettingsMenu::draw(ui::Flow& body) {
    sync();
    const auto& t = state::currentLanguage().settings.inputs;
    // The controls are captured by reference, which holds because they are members and outlive the
    // draw. A click on the text acts on the control beside it: a slider takes the focus, a
    // checkbox toggles.
    auto sliderBlock = [](ui::Flow& f, std::string_view title, std::string_view desc, SliderInput& in, std::string_view id) {
        label(f, {.value = title, .description = desc, .id = id, .controlHeight = SliderInput::height(),
                  .drawControl = [&in](const ui::Rect& r) { in.draw(r); }, .onTextClick = [&in] { in.focus(); }});
    };
    auto checkboxBlock = [](ui::Flow& f, std::string_view title, std::string_view desc, CheckboxInput& in,
                            std::string_view id) {
        label(f, {.value = title, .description = desc, .id = id, .controlHeight = CheckboxInput::height(),
                  .drawControl = [&in](const ui::Rect& r) { in.draw(r); }, .onTextClick = [&in] { in.toggle(); }});
    };
    menu::heading(body, "Settings");
    menu::band(body, "Audio");
    {
        Columns c(body);
        sliderBlock(c, t.musicVolume, t.musicVolumeDescription, music_, "Settings:musicVolume");
        sliderBlock(c, t.sfxVolume, t.sfxVolumeDescription, sfx_, "Settings:sfxVolume");
    }
    menu::band(body, "Graphics");
    {
        Columns c(body);
        sliderBlock(c, t.renderResolution, t.renderResolutionDescription, resolution_, "Settings:renderResolution");
        checkboxBlock(c, t.smaa, t.smaaDescription, smaa_, "Settings:smaa");
    }
    menu::band(body, "Development");
    {
        Columns c(body);
        checkboxBlock(c, t.debug, t.debugDescription, debug_, "Settings:debug");
        // Only sync creates or removes this input, and it ran at the top of draw. Switching
        // debugging off with the checkbox just above therefore leaves the pointer good for this
        // frame, and the block goes at the next draw.
        if (NumberInput* units = debugUnits_.get()) {
            label(c, {.value = t.debugUnits, .description = t.debugUnitsDescription, .id = "Settings:debugUnits",
                      .controlHeight = NumberInput::height(),
                      .drawControl = [units](const ui::Rect& r) { units->draw(r); },
                      .onTextClick = [units] { units->focus(); }});
        }
    }
}

} // namespace game
