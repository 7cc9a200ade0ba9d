#pragma once
// The world map: world sounds, the strategy camera far above (zoom 10) with orbit and pan but no
// zoom, the environment sun, the world terrain and a flag per region ("dev" red, "dev2" green).
// Sounds stop while the main menu is shown and start again from their beginning after it.
#include "engine/assets/AssetSource.hpp"
#include "src/audio/AudioPlayer.hpp"
#include "src/audio/SoundBank.hpp"
#include "src/campaigns/original/RegionFlag.hpp"
#include "src/terrains/WorldTerrain.hpp"
#include "src/view/TextureUploads.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/RTSControls.hpp"
#include "src/view/environment/Sun.hpp"

#include <memory>
#include <optional>

namespace game {

// Plays a scene's sounds while the menu is hidden: new sound objects on each return, over samples
// the bank decoded once for the run.
class SceneSounds {
public:
    SceneSounds(SoundBank* bank, std::vector<std::pair<std::string, std::string_view>> sfx,
                std::vector<std::pair<std::string, std::string_view>> music);
    const AudioPlayer& player() const { return player_; }

private:
    void apply();
    SoundBank* bank_;
    std::vector<std::pair<std::string, std::string_view>> sfx_, music_;
    AudioPlayer player_;
    core::Connection menuWatch_;
};

class WorldScene {
public:
    static constexpr std::string_view kLoop = "/assets/stage-worldloop-CUOOADeR.wav";

    // The terrain and the flags go under `root`.
    WorldScene(SceneView& view, render::Node& root, assets::AssetLoader& loader, SoundBank* sounds);
    // Also waits for the terrain's textures to be on the GPU (sent over several frames).
    bool ready() const { return terrain_.ready() && uploads_.done(); }
    RTSCamera& camera() { return camera_; }
    const WorldTerrain& terrain() const { return terrain_; }
    RegionFlag& flag(std::size_t i) { return i == 0 ? *red_ : *green_; }

private:
    SceneSounds sounds_;
    RTSCamera camera_;
    RTSControls controls_;
    Sun sun_;
    WorldTerrain terrain_;
    TextureUploads uploads_;
    std::optional<RegionFlag> red_, green_;
};

} // namespace game
