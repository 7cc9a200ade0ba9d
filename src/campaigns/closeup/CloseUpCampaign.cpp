/*
 * Sets the close-up region and its starting entities, then assembles the scene's units around one
 * shared entity node. start() is run by the first member's constructor, so the stores already hold
 * the region when the entity lists are built. The terrain gets its far maps through a source that
 * makes a separate package reader for each asset name, and NPC appearances are built through a
 * callback into this scene's own members.
 */
#include "src/campaigns/closeup/CloseUpCampaign.hpp"

#include "src/entities/Factories.hpp"
#include "src/entities/npc/appearance/NPCAppearance.hpp"
#include "src/packages/PackageTexture.hpp"
#include "state/Stores.hpp"

#include <numbers>

namespace game {

namespace {

// A far map as the package gives it: the empty texture until the package is read, then the
// entry's texture once it has decoded (the scene waits meanwhile).
class PackageFarMap final : public DeferredTexture {
public:
    PackageFarMap(PackageContext& packages, std::string_view asset) : texture_(packages, std::string(asset)) {}
    std::shared_ptr<render::Texture> current() override {
        const PackageTextureResult got = texture_.get();
        // A ready result without a texture leaves last_ alone, so callers keep getting the
        // previous one, at first the empty texture.
        if (got.ready && got.texture) last_ = got.texture;
        return last_;
    }
    bool ready() override { return texture_.get().ready; }

private:
    PackageTexture texture_;
    // Its initialiser calls texture_, so it must stay declared after it.
    std::shared_ptr<render::Texture> last_ = texture_.emptyTexture();
};

} // namespace

DeferredTextureSource packageTextures(PackageContext* packages) {
    // The source below dereferences the context at each call, so null has to leave here. It keeps
    // a raw pointer: the context must outlive the source.
    if (!packages) return {};
    return [packages](std::string_view asset) -> std::unique_ptr<DeferredTexture> {
        return std::make_unique<PackageFarMap>(*packages, asset);
    };
}

void CloseUpCampaign::start() {
    state::stores().region.setRegionId(kRegion);
    constexpr double kQuarter = std::numbers::pi / 2;
    createResource({.region = kRegion, ._position = {0, 0, 0}});
    createDwelling({.region = kRegion, ._position = {20, 0, 10}, ._rotation = {0, -kQuarter, 0}});
    createDwelling({.region = kRegion, ._position = {-10, 0, -5}, ._rotation = {0, kQuarter, 0}});
}

CloseUpCampaign::CloseUpCampaign(SceneView& view, assets::AssetLoader& loader, PackageContext* packages)
    : sun_(view),
      sky_(view),
      camera_(view, RTSCameraParams{.position = glm::vec3(-73, 125, 73)}),
      controls_(view),
      terrain_(view, loader, MeshTerrainParams{.size = 1024, .packageTexture = packageTextures(packages)}),
      entityView_(view, &loader, entities_.get()),
      npcBodies_(entityView_),
      npcs_(NPCListDesc{.appearance = [this](const std::shared_ptr<NPCEntity>& npc) {
          return std::unique_ptr<NPCAppearanceBase>(std::make_unique<NPCAppearance>(entityView_, npcBodies_, npc));
      }}),
      resources_(entityView_, &resourceSource),
      dwellings_(entityView_, &dwellingSource),
      workshops_(entityView_, &workshopSource),
      placement_(view) {
    view.scene().add(entities_);
}

// The scene graph shares ownership of the node, so it would outlast the campaign if it were not
// detached here.
CloseUpCampaign::~CloseUpCampaign() { entities_->removeFromParent(); }

} // namespace game
