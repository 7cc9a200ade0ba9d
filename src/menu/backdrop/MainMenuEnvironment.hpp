#pragma once
// What surrounds the menu's cliff: the far and the near cloud bank, the warm sun, two cypresses and
// the world seen small in the distance. The world is drawn from a simplified copy (a twentieth of
// its two million triangles, most of which would be smaller than a pixel here), made on the
// loader's worker.
#include "engine/assets/AssetLoader.hpp"
#include "src/menu/backdrop/CloudVolume.hpp"
#include "src/models/cypresstreeA/CypressTreeA.hpp"
#include "src/terrains/WorldTerrain.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/environment/Sun.hpp"

#include <memory>

namespace game {

class MainMenuEnvironment {
public:
    static CloudVolumeParams farClouds();
    static CloudVolumeParams nearClouds();

    static WorldTerrainParams distantWorld();
    static constexpr float kWorldDetail = 0.05f;

    // Starts the loads of the trees' and the world's models and maps (once; the loader caches
    // them) and tells whether all have settled.
    static bool assetsSettled(assets::AssetLoader& loader);

    MainMenuEnvironment(SceneView& view, assets::AssetLoader& loader, const WorldTerrainParams& world = distantWorld());
    ~MainMenuEnvironment();
    MainMenuEnvironment(const MainMenuEnvironment&) = delete;
    MainMenuEnvironment& operator=(const MainMenuEnvironment&) = delete;

    // The trees and the world have been built (a failed load keeps this false; the loader logged it).
    bool ready() const;

    const CloudVolume& farBank() const { return far_; }
    const CloudVolume& nearBank() const { return near_; }
    const WorldTerrain& world() const { return world_; }

private:
    CloudVolume far_;
    CloudVolume near_;
    Sun sun_;
    std::shared_ptr<render::Node> treeGroups_[2];
    std::unique_ptr<CypressTreeA> trees_[2];
    WorldTerrain world_;
};

} // namespace game
