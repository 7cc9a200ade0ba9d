/*
 * Fixes the placement and look of the menu's two cloud banks and its sun, and builds them on the
 * given view.
 */
#include "src/mainmenu/scenes/MainMenuEnvironment.hpp"

#include "engine/render/Color.hpp"

namespace game {

CloudVolumeParams MainMenuEnvironment::farClouds() {
    return {.position = {0, 10, -160}, .scale = 4, .opacity = 0.2f, .color = render::hexColor(0xd6c098), .speed = 0};
}

CloudVolumeParams MainMenuEnvironment::nearClouds() {
    // At speed 0.08 a full swell takes 2 pi / 0.08, about 79 seconds.
    return {.position = {4, 0, -32}, .scale = 3, .opacity = 0.06f, .color = render::hexColor(0xa7b7d1), .speed = 0.08f};
}

MainMenuEnvironment::MainMenuEnvironment(RenderCanvas& view)
    : far_(view, view.scene(), farClouds()),
      near_(view, view.scene(), nearClouds()),
      sun_(view, SunParams{.position = glm::vec3(0, 1024, -512), .intensity = 1.4f, .color = render::hexColor(0xfff1e8)}) {}

} // namespace game
