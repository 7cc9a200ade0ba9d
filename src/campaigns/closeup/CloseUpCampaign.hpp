#pragma once
// "closeup_terrain_test": region "close_up" on the 1024-unit heightmap terrain with zoom-blended
// grass, under the environment sun and sky, seen through the strategy camera steered by the
// close-up keyboard-and-mouse controls; a resource and two dwellings are added at each start, and
// the placement tool adds what the tools bar selects where the player clicks.
// It sets no clock and clears nothing when it ends.
#include "engine/assets/AssetLoader.hpp"
#include "src/campaigns/CampaignRegistry.hpp"
#include "src/campaigns/closeup/EntityPlacementTool.hpp"
#include "src/entities/EntityView.hpp"
#include "src/entities/SiteLists.hpp"
#include "src/entities/npc/NPCList.hpp"
#include "src/entities/npc/appearance/NPCBodies.hpp"
#include "src/hud/CampaignInterface.hpp"
#include "src/terrains/MeshTerrain.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/CloseUpControls.hpp"
#include "src/view/environment/Sky.hpp"
#include "src/view/environment/Sun.hpp"

#include <memory>

namespace game {

struct PackageContext;

// The terrain's far maps from the package "terrain_1024" (each map reads the package itself).
// Without a package context the far maps stay empty (black).
DeferredTextureSource packageTextures(PackageContext* packages);

class CloseUpCampaign final : public CampaignScene {
public:
    static constexpr const char* kRegion = "close_up";

    CloseUpCampaign(SceneView& view, assets::AssetLoader& loader, PackageContext* packages = nullptr);
    ~CloseUpCampaign() override;
    bool ready() const override { return terrain_.ready(); }
    // The tools bar: mode, tools, clock and "Main".
    void drawInterface(const ui::Rect& window) override { interface_.draw(window); }

    // The region and the three start entities (each start adds them again).
    static void start();

    RTSCamera& camera() { return camera_; }
    const MeshTerrain& terrain() const { return terrain_; }

private:
    // First member: the region and start entities exist before any unit of the scene.
    struct Start {
        Start() { CloseUpCampaign::start(); }
    } start_;
    Sun sun_;
    Sky sky_;
    RTSCamera camera_;
    CloseUpControls controls_;
    MeshTerrain terrain_;
    std::shared_ptr<render::Node> entities_ = std::make_shared<render::Node>();
    EntityView entityView_;
    NPCBodies npcBodies_;  // before the NPCs: its frame update runs before theirs
    NPCList npcs_;
    ResourceList resources_;
    DwellingList dwellings_;
    WorkshopList workshops_;
    EntityPlacementTool placement_;
    ToolsInterface interface_;
};

} // namespace game
