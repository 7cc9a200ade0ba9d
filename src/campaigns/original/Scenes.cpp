/*
 * Assembles the two scenes of the campaign from sounds, camera, controls, sun and terrain, nearly
 * all of it in the constructors' initializer lists. The parts attach to the view or the root as
 * they are built and go with the scene. SceneSounds serves both scenes and follows the menu by
 * itself through a store watch.
 */
#include "src/campaigns/original/RegionScene.hpp"
#include "src/campaigns/original/WorldScene.hpp"
#include "state/Stores.hpp"

namespace game {

SceneSounds::SceneSounds(SoundBank* bank, std::vector<std::pair<std::string, std::string_view>> sfx,
                         std::vector<std::pair<std::string, std::string_view>> music)
    : bank_(bank), sfx_(std::move(sfx)), music_(std::move(music)) {
    auto& menu = state::stores().menu;
    // Fires on entering and on leaving the menu; apply() reads the state anew and handles both.
    menuWatch_ = state::watch({&menu}, [&menu] { return menu->inMainMenu; }, [this] { apply(); });
    apply();
}

void SceneSounds::apply() {
    // Without a bank, or under the menu, both lists are replaced by empty ones.
    if (!bank_ || state::stores().menu->inMainMenu) {
        player_.setLists(makeSoundList({}), makeSoundList({}));
        return;
    }
    auto list = [this](const auto& entries) {
        std::vector<SoundEntry> out;
        // The bank is asked again on each call.
        for (const auto& [id, key] : entries) out.push_back({id, bank_->sound(key), 1, true});
        return makeSoundList(std::move(out));
    };
    player_.setLists(list(sfx_), list(music_));
}

// The upload callbacks read terrain_, so it must stay declared before uploads_: it is then built
// earlier and destroyed later.
WorldScene::WorldScene(SceneView& view, render::Node& root, assets::AssetLoader& loader,
                       SoundBank* sounds)
    : sounds_(sounds, {{"world-loop", kLoop}}, {}),
      camera_(view, {.position = glm::vec3(128, 128, -128), .zoom = 10, .near = -2048}),
      controls_(view, {.enableZoom = false}),
      sun_(view),
      terrain_(root, loader, {.scale = glm::vec3(1.0f)}),
      uploads_(view, [this] { return terrain_.textures(); }, [this] { return terrain_.earlyTextures(); }) {
    // With the flag's 0.7 lift its centre is at y = 5.7, and its scaled height of 10 spans 0.7 to
    // 10.7.
    red_.emplace(root, RegionFlagParams{{5, 5, -5}, 0xff0000, "dev"});
    green_.emplace(root, RegionFlagParams{{64, -1, -64}, 0x008000, "dev2"});
}

RegionScene::RegionScene(SceneView& view, render::Node& root, assets::AssetLoader& loader,
                         SoundBank* sounds)
    : RegionScene(view, root, loader, sounds, std::nullopt) {}

// Without a place the zoom starts at 100, inside the controls' 50 to 200, and the controls get no
// target. A given place sets position, target and zoom together, so the view matches the saved
// one.
RegionScene::RegionScene(SceneView& view, render::Node& root, assets::AssetLoader& loader,
                         SoundBank* sounds, const std::optional<CameraPlace>& place)
    : sounds_(sounds, {{"region-loop", kLoop}}, {{"region-theme", kTheme}}),
      camera_(view, {.position = place ? place->position : glm::vec3(90, 100, 90), .zoom = place ? place->zoom : 100}),
      controls_(view, {.enableRotate = false, .minZoom = 50, .maxZoom = 200,
                       .target = place ? std::optional<glm::dvec3>(place->target) : std::nullopt}),
      sun_(view),
      terrain_(root, loader, kTerrainSize) {}

} // namespace game
