#include "src/game/terrain/WorldTerrain.hpp"

#include "engine/render/MeshBvh.hpp"
#include "src/common/cameras/CameraFocus.hpp"
#include "src/common/models/ModelAssets.hpp"

#include <glm/gtc/constants.hpp>

namespace game {

WorldTerrain::WorldTerrain(render::Node& parent, assets::AssetLoader& loader, const WorldTerrainParams& params)
    : group_(std::make_shared<render::Node>()),
      albedo_(loader.texture(kAlbedo)),
      normal_(loader.texture(kNormal)),
      ao_(loader.texture(kAo)),
      model_(modelFor(loader, params.detail)),
      focusTarget_(params.focusTarget),
      assets_({albedo_, normal_, ao_}, {model_}, [this] { build(); }) {
    group_->name = "WorldTerrain";
    group_->position = params.position;
    group_->rotation = params.rotation;
    group_->scale = params.scale;
    parent.add(group_);
}

assets::ModelHandle WorldTerrain::modelFor(assets::AssetLoader& loader, float detail) {
    if (detail >= 1) return loader.model(kModel);
    // Vertex clustering: a tenth of a second where edge collapses take seconds of a worker, and
    // the same to the eye for a world seen this small (a GL test holds the menu's picture to it).
    return loader.simplifiedModel(kModel, {.keepShare = detail, .maxError = 0.01f});
}

WorldTerrain::~WorldTerrain() { group_->removeFromParent(); }

void WorldTerrain::build() {
    auto geometry = geometryFor(model_, kNode);
    if (!geometry) return;
    // Built now, while the loading scene still stands in, so that the first focus ray is quick.
    (void)geometry->bvh();
    auto mat = std::make_shared<render::StandardMaterial>();
    mat->map = textureFor(*albedo_->value(), {.srgb = true, .flipY = false, .magFilter = render::Filter::Nearest});
    // The occlusion rides in the normal map's alpha (same size, same sampling): the whole-screen
    // terrain then reads two textures a pixel instead of three.
    if (auto packed = packAlpha(normal_->value()->image.get(), ao_->value()->image.get())) {
        mat->normalMap = textureFor(assets::Texture{normal_->value()->key + "+ao", std::move(packed), {}}, {.flipY = false});
        mat->aoInNormalAlpha = true;
    } else {
        mat->normalMap = textureFor(*normal_->value(), {.flipY = false});
        mat->aoMap = textureFor(*ao_->value(), {.flipY = false});
    }
    mat->normalScale = {0.25f, 0.25f};
    mat->aoMapIntensity = 2;
    mat->metalness = 0;
    mat->roughness = 0.96f;
    mat->flatShading = true;
    mesh_ = std::make_shared<render::Mesh>(geometry, mat);
    mesh_->name = std::string(kNode);
    mesh_->position = {512, -153, -512};
    mesh_->rotation = {glm::half_pi<float>(), 0, 0};
    mesh_->receiveShadow = true;
    mesh_->castShadow = false;
    group_->add(mesh_);
    if (focusTarget_) CameraFocus::setTarget(mesh_);
}

} // namespace game
