#pragma once
// One region up close: region sounds and theme, the strategy camera at (90, 100, 90) zoom 100 with
// pan and zoom (50 to 200) but no rotation, the day-cycle sun and the grass terrain of 256 units.
// Every region looks the same; only the entities shown differ.
#include "src/campaigns/original/WorldScene.hpp"
#include "src/terrains/RegionTerrain.hpp"
#include "src/view/environment/DayCycleSun.hpp"

namespace game {

class RegionScene {
public:
    static constexpr std::string_view kLoop = "/assets/stage-regionloop-Z_jh7GgU.wav";
    static constexpr std::string_view kTheme = "/assets/regiontheme-CLHZc3el.wav";
    static constexpr int kTerrainSize = 256;

    // The terrain goes under `root`.
    RegionScene(SceneView& view, render::Node& root, assets::AssetLoader& loader, SoundBank* sounds);
    // A resumed journey's region: the camera where the player left it.
    struct CameraPlace {
        glm::vec3 position;
        glm::dvec3 target;
        double zoom;
    };
    RegionScene(SceneView& view, render::Node& root, assets::AssetLoader& loader, SoundBank* sounds,
                const std::optional<CameraPlace>& place);
    bool ready() const { return terrain_.ready(); }
    RTSCamera& camera() { return camera_; }
    const RTSControls& controls() const { return controls_; }

private:
    SceneSounds sounds_;
    RTSCamera camera_;
    RTSControls controls_;
    DayCycleSun sun_;
    RegionTerrain terrain_;
};

} // namespace game
