#pragma once
// The world map: a 1024 x 1024 height grid (about 2 M triangles) with an 8192-texel albedo, a
// normal map and an ambient-occlusion map, flat shaded (the model has no vertex normals). The
// mesh sits at (512, -153, -512) turned a quarter turn about x inside a group that takes the
// unit's parameters. When built, its ray-cast tree is made (once for the run: the geometry is
// shared) and the mesh becomes the camera focus target.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Lifetime.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/models/AssetsReady.hpp"

#include <glm/vec3.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace game {

struct WorldTerrainParams {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    // Below 1: drawn from a copy that keeps about this share of the triangles, made once on the
    // loader's worker (for the world seen small, where two million triangles would be mostly
    // smaller than a pixel).
    float detail = 1;
    // Whether the mesh becomes CameraFocus.target when built. The menu's miniature does not: it is
    // built whenever its maps land, which can be after a campaign's terrain took the focus.
    bool focusTarget = true;
};

class WorldTerrain {
public:
    static constexpr std::string_view kModel = "/assets/world_01b-DwRYGxcn.gltf";
    static constexpr std::string_view kNode = "world_01";
    static constexpr std::string_view kAlbedo = "/assets/world_01b_Albedo-DzqBMgyE.jpg";
    static constexpr std::string_view kNormal = "/assets/world_01b_Normal-CK1PCR1e.png";
    static constexpr std::string_view kAo = "/assets/world_01b_AO-DJnfNIeK.png";

    WorldTerrain(render::Node& parent, assets::AssetLoader& loader, const WorldTerrainParams& params = {});
    // The model a terrain of this detail draws from (the full one at detail 1); starts its load.
    static assets::ModelHandle modelFor(assets::AssetLoader& loader, float detail);
    ~WorldTerrain();
    WorldTerrain(const WorldTerrain&) = delete;
    WorldTerrain& operator=(const WorldTerrain&) = delete;

    // Its assets loaded and its mesh made (the ray-cast tree is made on a worker in between).
    bool ready() const { return mesh_ != nullptr; }
    render::Node& group() { return *group_; }
    // Null until ready.
    const std::shared_ptr<render::Mesh>& mesh() const { return mesh_; }
    // The textures its material samples (none until ready): a view prepares them on the GPU
    // before it shows the terrain.
    std::vector<std::shared_ptr<render::Texture>> textures() const;
    // What a view may send before then: the albedo once decoded (by far the biggest, it goes up
    // while the model still decodes); empty before.
    std::vector<std::shared_ptr<render::Texture>> earlyTextures() const;

private:
    // The albedo's texture, made once its image is there (the same one before and after the
    // terrain is built, so what was sent early is what the material draws).
    const std::shared_ptr<render::Texture>& albedoTexture() const;
    void build();
    void finish(const std::shared_ptr<render::Geometry>& geometry, std::shared_ptr<const assets::Image> packed);

    std::shared_ptr<render::Node> group_;
    assets::TextureHandle albedo_, normal_, ao_;
    assets::ModelHandle model_;
    assets::AssetLoader& loader_;
    std::shared_ptr<render::Mesh> mesh_;
    mutable std::shared_ptr<render::Texture> albedoTexture_;
    bool focusTarget_;
    core::Lifetime lifetime_;  // for the worker's answer, which may come after this terrain went
    AssetsReady assets_;
};

} // namespace game
