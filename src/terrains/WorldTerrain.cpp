#include "src/terrains/WorldTerrain.hpp"

#include "engine/render/Renderer.hpp"
#include "src/models/ModelAssets.hpp"
#include "src/view/cameras/CameraFocus.hpp"

#include <glm/gtc/constants.hpp>
#include <spdlog/spdlog.h>

namespace game {

WorldTerrain::WorldTerrain(render::Node& parent, assets::AssetLoader& loader, const WorldTerrainParams& params)
    : group_(std::make_shared<render::Node>()),
      albedo_(loader.texture(kAlbedo)),
      normal_(loader.texture(kNormal)),
      ao_(loader.texture(kAo)),
      model_(modelFor(loader, params.detail)),
      loader_(loader),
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

std::vector<std::shared_ptr<render::Texture>> WorldTerrain::textures() const {
    std::vector<std::shared_ptr<render::Texture>> out;
    const auto* mat = mesh_ ? dynamic_cast<const render::StandardMaterial*>(mesh_->material.get()) : nullptr;
    if (!mat) return out;
    for (const auto& t : {mat->map, mat->normalMap, mat->aoMap})
        if (t) out.push_back(t);
    return out;
}

std::vector<std::shared_ptr<render::Texture>> WorldTerrain::earlyTextures() const {
    if (const auto& t = albedoTexture()) return {t};
    return {};
}

const std::shared_ptr<render::Texture>& WorldTerrain::albedoTexture() const {
    if (!albedoTexture_ && albedo_->ready())
        albedoTexture_ = textureFor(*albedo_->value(), {.srgb = true, .flipY = false, .magFilter = render::Filter::Nearest});
    return albedoTexture_;
}

void WorldTerrain::build() {
    // The geometry (two million triangles joined from the model), its ray-cast tree (about 0.4 s,
    // once for the run), its drawing layout and the packed normal and occlusion map are made on a
    // worker while the loading scene keeps turning; the tree is ready for the first focus ray when
    // the mesh appears, and the first frame that draws the mesh only sends it to the GPU.
    struct Made : DrawableGeometry {
        std::shared_ptr<const assets::Image> packed;
    };
    auto made = std::make_shared<Made>();
    loader_.background([made, model = model_, normal = normal_->value()->image, ao = ao_->value()->image,
                        alive = lifetime_.watch(), this]() -> std::function<void()> {
        // A geometry kept from an earlier world map has its tree and its GPU copy already.
        made->make(model, kNode);
        made->packed = packAlpha(normal.get(), ao.get());
        return [made, alive, this] {
            if (!made->geometry) {
                spdlog::error("The world model has no mesh node {}", kNode);
                return;
            }
            // The geometry owns the tree from here on, whether or not this terrain is still there.
            made->adopt();
            if (alive.alive()) finish(made->geometry, std::move(made->packed));
        };
    });
}

void WorldTerrain::finish(const std::shared_ptr<render::Geometry>& geometry, std::shared_ptr<const assets::Image> packed) {
    (void)geometry->bvh();  // adopted from the worker, or made now when the geometry changed meanwhile
    auto mat = std::make_shared<render::StandardMaterial>();
    mat->map = albedoTexture();
    // The occlusion rides in the normal map's alpha (same size, same sampling): the whole-screen
    // terrain then reads two textures a pixel instead of three.
    if (packed) {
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
