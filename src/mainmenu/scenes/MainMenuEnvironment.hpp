#pragma once
// What surrounds the menu's cliff: the far and the near cloud bank and the warm sun.
#include "src/common/canvases/RenderCanvas.hpp"
#include "src/common/environment/Sun.hpp"
#include "src/mainmenu/scenes/CloudVolume.hpp"

namespace game {

class MainMenuEnvironment {
public:
    static CloudVolumeParams farClouds();
    static CloudVolumeParams nearClouds();

    explicit MainMenuEnvironment(RenderCanvas& view);

    const CloudVolume& farBank() const { return far_; }
    const CloudVolume& nearBank() const { return near_; }

private:
    CloudVolume far_;
    CloudVolume near_;
    Sun sun_;
};

} // namespace game
