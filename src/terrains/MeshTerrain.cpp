#include "src/terrains/MeshTerrain.hpp"

#include "src/models/ModelAssets.hpp"
#include "src/view/cameras/CameraFocus.hpp"

#include <numbers>

namespace game {

namespace {

// The sampling the blend material wants of the close maps, asked for up front so that a texture
// shared with another use of the same sampling is not changed under it.
constexpr TextureSampling kCloseSampling{.srgb = true, .wrapS = render::Wrap::Repeat, .wrapT = render::Wrap::Repeat};
constexpr TextureSampling kCloseNormalSampling{.wrapS = render::Wrap::Repeat, .wrapT = render::Wrap::Repeat};

// Without a package source the far maps stay as an unread package leaves them: empty.
class EmptyTexture final : public DeferredTexture {
public:
    std::shared_ptr<render::Texture> current() override { return texture_; }
    bool ready() override { return true; }

private:
    std::shared_ptr<render::Texture> texture_ = MeshTerrain::makeEmptyTexture();
};

} // namespace

std::shared_ptr<render::Texture> MeshTerrain::makeEmptyTexture() {
    render::TextureDesc d;
    d.width = d.height = 1;
    d.rgba = {0, 0, 0, 255};
    return std::make_shared<render::Texture>(std::move(d));
}

namespace {

std::unique_ptr<DeferredTexture> lookup(const DeferredTextureSource& source, std::string_view asset) {
    if (source)
        if (auto t = source(asset)) return t;
    return std::make_unique<EmptyTexture>();
}

} // namespace

MeshTerrain::MeshTerrain(SceneView& view, assets::AssetLoader& loader, MeshTerrainParams params)
    : view_(view), params_(std::move(params)) {
    close_ = loader.texture(kCloseMap);
    closeNormal_ = loader.texture(kCloseNormalMap);
    model_ = loader.model(kModel);
    far_ = lookup(params_.packageTexture, kFarMap);
    farNormal_ = lookup(params_.packageTexture, kFarNormalMap);
    view_.scene().add(group_);
    auto settle = [this] { build(); };
    if (model_->state() == assets::LoadState::Pending) modelWait_ = model_->whenSettled(settle);
    if (close_->state() == assets::LoadState::Pending) closeWait_ = close_->whenSettled(settle);
    if (closeNormal_->state() == assets::LoadState::Pending) closeNormalWait_ = closeNormal_->whenSettled(settle);
    build();
    update_ = view_.onUpdate([this](double) { followFarMaps(); });
}

MeshTerrain::~MeshTerrain() { group_->removeFromParent(); }

bool MeshTerrain::ready() const { return mesh_ && far_->ready() && farNormal_->ready(); }

void MeshTerrain::build() {
    if (mesh_ || !model_->ready() || !close_->ready() || !closeNormal_->ready()) return;
    auto geometry = geometryFor(model_, kNode);
    if (!geometry) return;  // a model without the node stays not ready, like a failed load
    (void)geometry->bvh();  // built now, not on the player's first click

    material_ = std::make_shared<render::StandardMaterial>();
    material_->map = far_->current();
    material_->normalMap = farNormal_->current();
    material_->normalScale = {1, 1};
    material_->metalness = 0;
    material_->roughness = 0.96f;
    mesh_ = std::make_shared<render::Mesh>(geometry, material_);
    mesh_->rotation.x = float(std::numbers::pi / 2);
    mesh_->receiveShadow = true;
    group_->add(mesh_);
    CameraFocus::setTarget(mesh_);

    blend_ = std::make_unique<TerrainBlendMaterial>(
        &view_, TerrainBlendMaterialParams{.material = material_,
                                           .terrainSize = params_.size,
                                           .closeMap = textureFor(*close_->value(), kCloseSampling),
                                           .closeNormalMap = textureFor(*closeNormal_->value(), kCloseNormalSampling),
                                           .farMap = material_->map,
                                           .farNormalMap = material_->normalMap});
}

void MeshTerrain::followFarMaps() {
    if (!material_) return;
    // A far map that arrives takes the sampling the blend set on the empty one.
    auto follow = [](std::shared_ptr<render::Texture>& slot, const std::shared_ptr<render::Texture>& now, bool srgb) {
        if (!now || now == slot) return;
        auto& d = now->edit();
        d.flipY = false;
        if (srgb) {
            d.srgb = true;
            d.magFilter = render::Filter::Linear;
            d.minFilter = render::Filter::LinearMipmapLinear;
        }
        slot = now;
    };
    follow(material_->map, far_->current(), true);
    follow(material_->normalMap, farNormal_->current(), false);
}

} // namespace game
