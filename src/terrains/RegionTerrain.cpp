/*
 * The constructor requests the two grass textures and hands their handles to assets_, whose
 * callback runs build() to make the mesh and add it to the parent. parent_ is kept by reference
 * and used only in build(), so the node must still exist then.
 */
#include "src/terrains/RegionTerrain.hpp"

#include "src/models/ModelAssets.hpp"
#include "src/view/cameras/CameraFocus.hpp"

#include <glm/gtc/constants.hpp>

namespace game {

// assets_ is declared last in the class, so the handles and mesh_ exist before the callback that
// uses them can run.
RegionTerrain::RegionTerrain(render::Node& parent, assets::AssetLoader& loader, int size)
    : parent_(parent),
      size_(size),
      color_(loader.texture(kColor)),
      normal_(loader.texture(kNormal)),
      assets_({color_, normal_}, {}, [this] { build(); }) {}

RegionTerrain::~RegionTerrain() {
    // mesh_ is null when the terrain goes before build() ran.
    if (mesh_) mesh_->removeFromParent();
}

void RegionTerrain::build() {
    const float size = float(size_);
    auto geometry = render::makePlane(size, size);
    // The tile repeats `size` times each way: the plane's coordinates run 0..size and wrap.
    for (auto& uv : geometry->uvs) uv *= size;
    geometry->markChanged();
    const TextureSampling tiled{.wrapS = render::Wrap::Repeat, .wrapT = render::Wrap::Repeat};
    auto mat = std::make_shared<render::StandardMaterial>();
    mat->map = textureFor(*color_->value(), tiled);  // linear: no sRGB decoding
    mat->normalMap = textureFor(*normal_->value(), tiled);
    mat->normalScale = {1, 1};
    mat->metalness = 0;
    mat->roughness = 0.8f;
    mat->fog = false;
    mesh_ = std::make_shared<render::Mesh>(geometry, mat);
    mesh_->name = "RegionTerrain";
    mesh_->rotation = {-glm::half_pi<float>(), 0, 0};
    // With size 10 the ground runs from -5.5 to 4.5 on x and z.
    mesh_->position = {-0.5f, 0, -0.5f};
    mesh_->receiveShadow = true;
    parent_.add(mesh_);
    CameraFocus::setTarget(mesh_);
}

} // namespace game
