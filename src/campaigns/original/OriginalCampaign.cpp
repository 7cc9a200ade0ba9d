/*
 * Runs one campaign from its start to its end over process-wide records that outlive any single
 * campaign object. The constructor first fills the records, from a saved journey or from seed(),
 * then builds the unit lists that show them and opens the first scene. Afterwards store watches
 * and the view's frame updates drive it: they switch scenes, show or hide the root and save the
 * journey. world_ and region_ are never both set, and showScene() alone fills them. The destructor
 * goes the other way: save, connections, scenes, units, records.
 */
#include "src/campaigns/original/OriginalCampaign.hpp"

#include "src/campaigns/original/JourneyCapture.hpp"
#include "src/saves/JourneySaver.hpp"

#include "engine/core/Random.hpp"
#include "src/clock/GameClock.hpp"
#include "src/entities/Factories.hpp"
#include "src/entities/Worlds.hpp"
#include "src/entities/npc/appearance/NPCAppearance.hpp"
#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <numbers>

namespace game {

void OriginalCampaign::seed() {
    // 50400 = 14 x 3600 and is below the day's 24 x 60 x 60 = 86400 s, so the time of day starts
    // equal to the time. The last argument keeps the clock's own factor at 1, which leaves the
    // game speed to the store's multiplier.
    GameClock::configurate(50400, 24, 60, 60, 1);
    // A count of zero or less creates no NPCs.
    const int units = int(state::stores().settings->debugUnits);
    for (int i = 0; i < units; ++i) {
        // Whole positions from -8 to 7; the two draws in this order, x first.
        const double x = std::floor(core::random() * 16) - 8;
        const double z = std::floor(core::random() * 16) - 8;
        createNPC({.region = "dev", .position = {x, 0, z}});
    }
    // 2.5 pi is a full turn plus pi / 2, so in radians it leaves a site turned by a quarter.
    const double quarter = 2.5 * std::numbers::pi;
    createResource({.region = "dev", ._position = {1, 0, 0}});
    createDwelling({.region = "dev", ._position = {-10, 0, -5}, ._rotation = {0, 0, 0}});
    createDwelling({.region = "dev", ._position = {-5, 0, 5}, ._rotation = {0, quarter, 0}});
    createDwelling({.region = "dev2", ._position = {10, 0, -30}, ._rotation = {0, quarter, 0}});
    createWorkshop({.region = "dev",
                    .position = {8, 0, 8},
                    .effects = Effects{{"fatigue", 0.001}, {"hunger", -0.01}, {"thirst", -0.01},
                                       {"entertainment", -0.001}, {"social", -0.001}, {"shelter", -0.001},
                                       {"status", -0.001}}});
    createWorkshop({.region = "dev",
                    .position = {-8, 0, -10},
                    .effects = Effects{{"fatigue", -0.01}, {"hunger", 0.001}, {"thirst", 0.001}}});
    createWorkshop({.region = "dev",
                    .position = {-12, 0, 10},
                    .effects = Effects{{"wealth", -0.01}, {"fatigue", 0.001}, {"hunger", 0.001}, {"thirst", 0.001},
                                       {"entertainment", 0.001}, {"social", -0.001}}});
}

// Drops records only, so the units showing them must be gone first. seed() adds without clearing,
// so records left here would turn up in the next campaign.
void OriginalCampaign::clearWorlds() {
    CommonWorld().clear();
    SiteWorld().clear();
    NPCWorld().clear();
    WorkshopWorld().clear();
}

OriginalCampaign::OriginalCampaign(const OriginalCampaignDesc& desc)
    : desc_(desc),
      root_(std::make_shared<render::Node>()),
      entityView_(*desc.view, desc.loader, root_.get()),
      npcBodies_(entityView_),
      interface_(desc.barBackground) {
    // The region's loops decode on a worker while the world map loads, so a flag click finds them ready.
    if (desc_.sounds) desc_.sounds->preload({WorldScene::kLoop, RegionScene::kLoop, RegionScene::kTheme});
    root_->name = "OriginalCampaign";
    // Stays hidden until a frame update finds the scene ready.
    root_->visible = false;
    desc_.view->scene().add(root_);
    std::optional<JourneyData> journey;
    if (journeys().resumeRequested()) {
        // The request is used up before the read, so a journey that can't be read leads to a fresh
        // start and the next campaign doesn't try again.
        journeys().requestResume(false);
        journey = journeys().read();
    }
    if (journey) {
        restoreJourney(*journey);
        resumed_ = true;
        // Kept before showScene() runs, which uses it for a region or drops it for the world map.
        resumedCamera_ = journey->camera;
        spdlog::info("Journey resumed at game time {:.0f} s, speed x{}", GameClock::time(), state::stores().time->timeMultiplier);
    } else {
        seed();
    }
    spdlog::info("Campaign \"original\" started: {} NPCs, {} sites, {} workshops", NPCWorld().size(),
                 SiteWorld().size(), WorkshopWorld().size());
    // The records must be in place by now, restored or seeded. Each appearance refers to
    // entityView_ and npcBodies_, so both have to outlive the list.
    npcs_ = std::make_unique<NPCList>(NPCListDesc{.appearance = [this](const std::shared_ptr<NPCEntity>& npc) {
        return std::unique_ptr<NPCAppearanceBase>(std::make_unique<NPCAppearance>(entityView_, npcBodies_, npc));
    }});
    // Has to wait for the list, which owns the scheduler.
    if (journey) restoreTickOrder(npcs_->scheduler(), *journey);
    // These three lists must exist before showScene(), which reads their sizes when it opens a
    // region.
    dwellings_ = std::make_unique<DwellingList>(entityView_, &dwellingSource);
    workshops_ = std::make_unique<WorkshopList>(entityView_, &workshopSource);
    resources_ = std::make_unique<ResourceList>(entityView_, &resourceSource);
    auto& region = state::stores().region;
    // Watches only whether regionId is empty, so a change from one named region straight to
    // another keeps the current region scene.
    regionWatch_ = state::watch({&region}, [&region] { return region->regionId.empty(); }, [this] { showScene(); });
    // Opens the first scene directly, without waiting for a change of regionId.
    showScene();
    // Checked on each update, so the root is hidden again while a newly opened scene still loads.
    shownUpdate_ = desc_.view->onUpdate([this](double) { root_->visible = ready(); });
    auto& menu = state::stores().menu;
    menuWatch_ = state::watch({&menu}, [&menu] { return menu->inMainMenu; }, [this, &menu] {
        // Only entering the menu saves; leaving it does nothing.
        if (menu->inMainMenu) saveJourney();
    });
    // The game view runs its updates only while the campaign is played, so this counts play time.
    autosave_ = desc_.view->onUpdate([this](double dt) {
        playedSeconds_ += dt;
        // saveJourney() sets the count back to 0, so a save made for the menu also puts the next
        // autosave a full 300 s of play away.
        if (playedSeconds_ >= kAutosaveSeconds) saveJourney();
    });
}

// Empty on the world map: a journey saved there carries no camera, and its next region opens at
// the default place.
std::optional<JourneyCamera> OriginalCampaign::regionCamera() const {
    if (!region_) return std::nullopt;
    auto& cam = region_->camera().camera();
    const glm::dvec3 t = region_->controls().target();
    return JourneyCamera{{cam.position.x, cam.position.y, cam.position.z}, {t.x, t.y, t.z}, cam.zoom};
}

void OriginalCampaign::saveJourney() {
    // Reset even when no journey is attached; otherwise the autosave condition would hold on every
    // later update.
    playedSeconds_ = 0;
    if (!journeys().attached()) return;
    // Needs npcs_ alive, and the region scene too if its camera is to be kept.
    journeys().save(captureJourney(npcs_->scheduler(), regionCamera()));
}

OriginalCampaign::~OriginalCampaign() {
    // The citizens lived on behind the menu since it opened: the journey keeps them as they end.
    saveJourney();
    // The callbacks use the scenes, the lists and this object, so they are cut off before any of
    // those go.
    autosave_.reset();
    menuWatch_.reset();
    shownUpdate_.reset();
    regionWatch_.reset();
    world_.reset();
    region_.reset();
    // The units go before the records they show.
    resources_.reset();
    workshops_.reset();
    dwellings_.reset();
    npcs_.reset();
    clearWorlds();
    // The view's scene was given the root as well, so it is taken out explicitly.
    root_->removeFromParent();
}

// Makes the open scene fit regionId. Calling it again changes nothing when the right kind of scene
// is already open.
void OriginalCampaign::showScene() {
    const bool inRegion = !state::stores().region->regionId.empty();
    if (inRegion && region_) return;
    if (!inRegion && world_) return;
    // The scene that goes takes its camera, controls, sun, terrain and sounds with it; the new one
    // starts with its own.
    world_.reset();
    region_.reset();
    if (inRegion) {
        std::optional<RegionScene::CameraPlace> place;
        // The exchange empties resumedCamera_, so only the first region opened uses the saved
        // place; a later one gets the default camera.
        if (auto c = std::exchange(resumedCamera_, std::nullopt))
            place = RegionScene::CameraPlace{glm::vec3(c->position.x, c->position.y, c->position.z),
                                             glm::dvec3(c->target.x, c->target.y, c->target.z), c->zoom};
        region_ = std::make_unique<RegionScene>(*desc_.view, *root_, *desc_.loader, desc_.sounds, place);
        spdlog::info("Region \"{}\" opened: {} dwellings, {} workshops, {} resources, at game time {:.0f} s",
                     state::stores().region->regionId, dwellings_->list().size(), workshops_->list().size(),
                     resources_->list().size(), GameClock::time());
    }
    else {
        resumedCamera_.reset();  // the region camera of a resumed journey is for its region only
        world_ = std::make_unique<WorldScene>(*desc_.view, *root_, *desc_.loader, desc_.sounds);
    }
}

void OriginalCampaign::drawInterface(const ui::Rect& window) {
    interface_.draw(window);
}

// Asks whichever scene is open, the region first; false when there is none.
bool OriginalCampaign::ready() const { return region_ ? region_->ready() : world_ && world_->ready(); }

} // namespace game
