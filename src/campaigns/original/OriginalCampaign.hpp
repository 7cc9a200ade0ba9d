#pragma once
// The main campaign ("original"). On start: the clock at 14:00:00 and the entities of the regions
// "dev" (debugUnits NPCs, a resource, two dwellings, three workshops) and "dev2" (one dwelling).
// Its scene: the NPC, dwelling, workshop and resource lists, then the world map while regionId is
// empty or the region scene while it names a region. On its end the four worlds are cleared.
// The interface over it is CampaignInterface.
#include "src/campaigns/original/RegionScene.hpp"
#include "src/campaigns/original/WorldScene.hpp"
#include "src/entities/EntityView.hpp"
#include "src/entities/SiteLists.hpp"
#include "src/entities/npc/NPCList.hpp"
#include "src/entities/npc/appearance/NPCBodies.hpp"
#include "src/hud/CampaignInterface.hpp"
#include "src/saves/JourneyData.hpp"

#include <memory>

namespace game {

struct OriginalCampaignDesc {
    SceneView* view = nullptr;
    assets::AssetLoader* loader = nullptr;
    SoundBank* sounds = nullptr;  // null: silent (tests)
    BarBackground barBackground;
};

class OriginalCampaign {
public:
    explicit OriginalCampaign(const OriginalCampaignDesc& desc);
    ~OriginalCampaign();
    OriginalCampaign(const OriginalCampaign&) = delete;
    OriginalCampaign& operator=(const OriginalCampaign&) = delete;

    // Sets the clock and creates the campaign's entities (its start).
    static void seed();
    // Clears CommonWorld, SiteWorld, NPCWorld and WorkshopWorld, in this order (its end).
    static void clearWorlds();

    // Journeys: the campaign resumes the saved journey instead of beginning anew when the play
    // screen asked for it; it saves when the menu opens over it, every five minutes of play and
    // before the game ends. The snapshot is taken here; a worker writes it.
    static constexpr double kAutosaveSeconds = 300;
    bool resumed() const { return resumed_; }
    void saveJourney();

    bool ready() const;
    // The entity labels over the view, then the campaign bar.
    void drawInterface(const ui::Rect& window);

    WorldScene* worldScene() const { return world_.get(); }
    RegionScene* regionScene() const { return region_.get(); }
    NPCList& npcs() { return *npcs_; }
    DwellingList& dwellings() { return *dwellings_; }
    WorkshopList& workshops() { return *workshops_; }
    ResourceList& resources() { return *resources_; }

private:
    void showScene();
    std::optional<JourneyCamera> regionCamera() const;

    OriginalCampaignDesc desc_;
    // Everything the campaign draws, hidden while the loading scene stands in for it.
    std::shared_ptr<render::Node> root_;
    EntityView entityView_;
    NPCBodies npcBodies_;  // before the NPCs: its frame update runs before theirs
    std::unique_ptr<NPCList> npcs_;
    std::unique_ptr<DwellingList> dwellings_;
    std::unique_ptr<WorkshopList> workshops_;
    std::unique_ptr<ResourceList> resources_;
    std::unique_ptr<WorldScene> world_;
    std::unique_ptr<RegionScene> region_;
    CampaignInterface interface_;
    core::Connection regionWatch_, shownUpdate_;
    // Journeys
    bool resumed_ = false;
    std::optional<JourneyCamera> resumedCamera_;  // for the first region scene of a resumed journey
    double playedSeconds_ = 0;                    // since the last save
    core::Connection menuWatch_, autosave_;
};

} // namespace game
