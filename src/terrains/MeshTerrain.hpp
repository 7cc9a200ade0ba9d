#pragma once
// The close-up terrain: a 1024 x 1024 heightmap mesh whose far colour and normal come from the
// asset package "terrain_1024" and whose close grass is blended in by the camera zoom
// (TerrainBlendMaterial). It registers its mesh as CameraFocus's target, so focus and placement rays
// land on it, and gives its geometry a ray-cast tree.
//
// While the package is being read the far maps are empty (opaque black); the real ones take their
// place once they have decoded.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/terrains/TerrainBlendMaterial.hpp"
#include "src/view/SceneView.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace game {

// A texture that may arrive later, such as a package entry: what to sample now, and whether the
// scene must still wait for it.
class DeferredTexture {
public:
    virtual ~DeferredTexture() = default;
    virtual std::shared_ptr<render::Texture> current() = 0;
    virtual bool ready() = 0;
};

using DeferredTextureSource = std::function<std::unique_ptr<DeferredTexture>(std::string_view asset)>;

struct MeshTerrainParams {
    double size = 1024;
    // Looks up a far map by entry name in the package "terrain_1024" (one lookup per map).
    DeferredTextureSource packageTexture;
};

class MeshTerrain {
public:
    static constexpr std::string_view kModel = "/assets/1024_terrain-DEvFFDVJ.gltf";
    static constexpr std::string_view kNode = "1024_heightmap";
    static constexpr std::string_view kCloseMap = "/assets/grass3_128-BQGHsxFl.png";
    static constexpr std::string_view kCloseNormalMap = "/assets/grass3_128_normal-DjXY5JK9.png";
    static constexpr std::string_view kFarMap = "DefaultMaterial_Albedo.jpg";
    static constexpr std::string_view kFarNormalMap = "1024x1024_normalmap.png";

    MeshTerrain(SceneView& view, assets::AssetLoader& loader, MeshTerrainParams params);
    ~MeshTerrain();
    MeshTerrain(const MeshTerrain&) = delete;
    MeshTerrain& operator=(const MeshTerrain&) = delete;

    // False while the model, the close maps or a far map that has arrived are still decoding.
    bool ready() const;
    // The group holding the mesh (added to the view's scene, or to a parent the user gives).
    const std::shared_ptr<render::Node>& group() const { return group_; }
    // Null until the model and the close maps have loaded.
    const std::shared_ptr<render::Mesh>& mesh() const { return mesh_; }
    const TerrainBlendMaterial* blend() const { return blend_.get(); }

    // One opaque black texel: what a far map that is not there samples as.
    static std::shared_ptr<render::Texture> makeEmptyTexture();

private:
    void build();
    void followFarMaps();

    SceneView& view_;
    MeshTerrainParams params_;
    assets::ModelHandle model_;
    assets::TextureHandle close_, closeNormal_;
    std::unique_ptr<DeferredTexture> far_, farNormal_;
    std::shared_ptr<render::Node> group_ = std::make_shared<render::Node>();
    std::shared_ptr<render::Mesh> mesh_;
    std::shared_ptr<render::StandardMaterial> material_;
    std::unique_ptr<TerrainBlendMaterial> blend_;
    core::Connection modelWait_, closeWait_, closeNormalWait_, update_;
};

} // namespace game
