#pragma once
// "terrain_editor": the world-map terrain model seen from above; each primary click on the view
// logs how many times the pick ray meets the terrain and plants a resource (a tree) of region "dev"
// at the nearest hit. The terrain is not registered as the focus target. Like the world map, the
// mesh is flat shaded (the model has no normals), its ray-cast tree is made on a worker, and the
// loading scene stands in until its albedo is on the GPU.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Lifetime.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "engine/ui/Layout.hpp"
#include "src/campaigns/CampaignRegistry.hpp"
#include "src/entities/EntityView.hpp"
#include "src/entities/SiteLists.hpp"
#include "src/models/AssetsReady.hpp"
#include "src/view/TextureUploads.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/RTSControls.hpp"
#include "src/view/environment/Sky.hpp"
#include "src/view/environment/Sun.hpp"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>

namespace game {

// Pointer position to normalised device coordinates of the drawing surface's own rectangle.
glm::vec2 ndcInRect(glm::vec2 pointer, const ui::Rect& surface);

class TerrainEditor final : public CampaignScene {
public:
    static constexpr std::string_view kModel = "/assets/world_01b-DwRYGxcn.gltf";
    static constexpr std::string_view kNode = "world_01";
    static constexpr std::string_view kAlbedo = "/assets/world_01b_Albedo-DzqBMgyE.jpg";

    TerrainEditor(SceneView& view, assets::AssetLoader& loader);
    ~TerrainEditor() override;
    // Also once the model proved to have no terrain node: the view then shows the empty scene
    // rather than the loading scene for ever.
    bool ready() const override { return failed_ || (terrain_ && uploads_.done()); }

    // A click at `pointer` on a surface occupying `surface`: the log line and, on a hit, the resource.
    // Returns the nearest hit.
    std::optional<glm::vec3> click(glm::vec2 pointer, const ui::Rect& surface);
    const std::shared_ptr<render::Mesh>& terrain() const { return terrain_; }
    // Null until built.
    ResourceList* resources() const { return resources_.get(); }
    // What its material samples (none until built), for the view to send before it shows them.
    std::vector<std::shared_ptr<render::Texture>> textures() const;

private:
    void build();
    void finish(const std::shared_ptr<render::Geometry>& geometry);
    void onSurfaceEvent(const SDL_Event& e);
    SceneView& view_;
    assets::ModelHandle model_;
    assets::AssetLoader& loader_;
    assets::TextureHandle albedo_;
    std::unique_ptr<Sun> sun_;
    std::unique_ptr<Sky> sky_;
    std::unique_ptr<RTSCamera> camera_;
    std::unique_ptr<RTSControls> controls_;
    std::shared_ptr<render::Node> group_;
    std::shared_ptr<render::Mesh> terrain_;
    // The planted trees (and every other resource the region filter lets through).
    std::unique_ptr<EntityView> entityView_;
    std::unique_ptr<ResourceList> resources_;
    bool pressed_ = false;
    bool failed_ = false;
    core::Connection surface_;
    TextureUploads uploads_;
    core::Lifetime lifetime_;  // for the worker's answer, which may come after the editor went
    std::unique_ptr<AssetsReady> assets_;
};

} // namespace game
