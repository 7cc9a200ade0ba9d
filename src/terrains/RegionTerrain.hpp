#pragma once
// The ground of a region: a flat square of `size` x `size` units of tiled grass, the tile repeated
// once per unit (size times each way), spanning -0.5 - size/2 to -0.5 + size/2 on x and z. Its
// colour map is sampled as linear data (the tile was made to look right that way), fog does not
// touch it, and it only receives shadows. When built, it becomes the camera focus target.
#include "engine/assets/AssetLoader.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/models/AssetsReady.hpp"

#include <memory>
#include <string_view>

namespace game {

class RegionTerrain {
public:
    static constexpr std::string_view kColor = "/assets/grass2_128-BkF0SK80.png";
    static constexpr std::string_view kNormal = "/assets/grass2_128_normal-r6BEGK6_.png";

    RegionTerrain(render::Node& parent, assets::AssetLoader& loader, int size);
    ~RegionTerrain();
    RegionTerrain(const RegionTerrain&) = delete;
    RegionTerrain& operator=(const RegionTerrain&) = delete;

    bool ready() const { return assets_.ready(); }
    // Null until ready.
    const std::shared_ptr<render::Mesh>& mesh() const { return mesh_; }

private:
    void build();

    render::Node& parent_;
    int size_;
    assets::TextureHandle color_, normal_;
    std::shared_ptr<render::Mesh> mesh_;
    AssetsReady assets_;
};

} // namespace game
