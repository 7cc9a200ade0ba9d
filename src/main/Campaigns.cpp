/*
 * Ties campaign names to factories that build a scene from the context they are given. A factory
 * returns null when the view or loader it needs is missing, so its caller must handle a null
 * scene. Two small wrappers fit the loading scene and the original campaign to the CampaignScene
 * interface.
 */
#include "src/main/Campaigns.hpp"

#include "src/campaigns/closeup/CloseUpCampaign.hpp"
#include "src/campaigns/dev/DemoCampaign.hpp"
#include "src/campaigns/dev/TerrainEditor.hpp"
#include "src/campaigns/dev/TextureCampaign.hpp"
#include "src/campaigns/original/OriginalCampaign.hpp"
#include "src/loading/CanvasLoading.hpp"

namespace game {
namespace {

// "loading_test": the loading scene itself is the campaign.
class LoadingTestCampaign final : public CampaignScene {
public:
    explicit LoadingTestCampaign(SceneView& view) : scene_(view) {}

private:
    // Keeps a reference to the view, so the view must outlive this scene; App destroys the game
    // stage before the views for that reason.
    CanvasLoading scene_;
};

// "original": the world map, its regions and their citizens, under the campaign bar.
class OriginalCampaignScene final : public CampaignScene {
public:
    explicit OriginalCampaignScene(const OriginalCampaignDesc& desc) : campaign_(desc) {}
    bool ready() const override { return campaign_.ready(); }
    void drawInterface(const ui::Rect& window) override { campaign_.drawInterface(window); }
    // The journey is saved here because nothing of the campaign runs after the process ends.
    void beforeExit() override { campaign_.saveJourney(); }

private:
    OriginalCampaign campaign_;
};

} // namespace

// The factories capture nothing and read the context only when called, so App can fill the
// registry in its constructor, before the views exist.
void registerCampaigns(CampaignRegistry& registry) {
    registry.add("loading_test", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        // The loading scene takes only a view, so no loader is required here.
        if (!c.view) return nullptr;
        return std::make_unique<LoadingTestCampaign>(*c.view);
    });
    registry.add("demo", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        return std::make_unique<DemoCampaign>(*c.view, *c.loader);
    });
    registry.add("texture", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        return std::make_unique<TextureCampaign>(*c.view, *c.loader);
    });
    registry.add("terrain_editor", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        return std::make_unique<TerrainEditor>(*c.view, *c.loader);
    });
    registry.add("closeup_terrain_test", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        // The packages pointer is handed on as it is and does not decide whether the scene is
        // made.
        return std::make_unique<CloseUpCampaign>(*c.view, *c.loader, c.packages);
    });
    registry.add("original", [](CampaignContext& c) -> std::unique_ptr<CampaignScene> {
        if (!c.view || !c.loader) return nullptr;
        // App's bar texture is the address of its marble id, which stays null until the image is
        // decoded and uploaded; the scene can therefore be made before the marble is ready.
        return std::make_unique<OriginalCampaignScene>(
            OriginalCampaignDesc{.view = c.view, .loader = c.loader, .sounds = c.sounds, .barBackground = {.texture = c.barTexture}});
    });
}

} // namespace game
