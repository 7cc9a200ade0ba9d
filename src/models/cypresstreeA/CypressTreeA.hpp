#pragma once
// The textured cypress tree. Its users place it inside a group of their own; the tree's mesh is
// turned upright and scaled to WORLDSCALE x 8, so its top stands 4.7 above the group's origin
// and its base about 0.17 below. Casts and receives shadows.
#include "engine/assets/AssetLoader.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/models/AssetsReady.hpp"

#include <memory>
#include <string_view>

namespace game {

class CypressTreeA {
public:
    static constexpr std::string_view kModel = "/assets/cypresstree_00c-DTT0QiDb.gltf";
    static constexpr std::string_view kNode = "instance_mesh";
    static constexpr std::string_view kAlbedo = "/assets/Material.001_Albedo-BFX48ARt.jpg";
    static constexpr std::string_view kNormal = "/assets/Material.001_Normal-CWlgXGLt.png";
    static constexpr std::string_view kAo = "/assets/Material.001_AO-CHgD3xve.png";

    CypressTreeA(render::Node& parent, assets::AssetLoader& loader);
    ~CypressTreeA();
    CypressTreeA(const CypressTreeA&) = delete;
    CypressTreeA& operator=(const CypressTreeA&) = delete;

    bool ready() const { return assets_.ready(); }
    // Null until ready.
    const std::shared_ptr<render::Mesh>& mesh() const { return mesh_; }

private:
    void build();

    render::Node& parent_;
    assets::TextureHandle albedo_, normal_, ao_;
    assets::ModelHandle model_;
    std::shared_ptr<render::Mesh> mesh_;
    AssetsReady assets_;
};

} // namespace game
