#pragma once
// The settings screen: audio volumes, resolution scaling and SMAA, debugging and (while debugging)
// the number of debug units. Its input units start from the stores when the screen opens and write
// back through the settings store's setters.
#include "engine/ui/Widgets.hpp"
#include "src/menu/widgets/CheckboxInput.hpp"
#include "src/menu/widgets/NumberInput.hpp"
#include "src/menu/widgets/SliderInput.hpp"

#include <memory>

namespace game {

class SettingsMenu {
public:
    SettingsMenu();

    // Brings the units in line with the stores (their `value` parameters); the debug-units block
    // exists only while `debug` is on.
    void sync();
    void draw(ui::Flow& body);

    SliderInput& musicVolume() { return music_; }
    SliderInput& sfxVolume() { return sfx_; }
    SliderInput& renderResolution() { return resolution_; }
    CheckboxInput& smaa() { return smaa_; }
    CheckboxInput& debug() { return debug_; }
    NumberInput* debugUnits() { return debugUnits_.get(); }

private:
    static std::unique_ptr<NumberInput> makeDebugUnits();

    SliderInput music_, sfx_, resolution_;
    CheckboxInput smaa_, debug_;
    std::unique_ptr<NumberInput> debugUnits_;
};

} // namespace game
