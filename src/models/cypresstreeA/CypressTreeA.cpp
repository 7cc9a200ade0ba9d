/*
 * Builds one textured mesh from a model and three textures once they have loaded, hangs it under
 * the parent node and takes it off again on destruction, so the parent must outlive the tree.
 */
#include "src/models/cypresstreeA/CypressTreeA.hpp"

#include "src/models/ModelAssets.hpp"
#include "src/models/Units.hpp"

#include <glm/gtc/constants.hpp>

namespace game {

// assets_ is declared last in the class, so the handles and mesh_ exist before it can call build
// through the captured this.
CypressTreeA::CypressTreeA(render::Node& parent, assets::AssetLoader& loader)
    : parent_(parent),
      albedo_(loader.texture(kAlbedo)),
      normal_(loader.texture(kNormal)),
      ao_(loader.texture(kAo)),
      model_(loader.model(kModel)),
      assets_({albedo_, normal_, ao_}, {model_}, [this] { build(); }) {}

CypressTreeA::~CypressTreeA() {
    if (mesh_) mesh_->removeFromParent();
}

void CypressTreeA::build() {
    auto geometry = geometryFor(model_, kNode);
    // Without the node's geometry the tree stays out of the scene and mesh_ stays null.
    if (!geometry) return;
    auto mat = std::make_shared<render::StandardMaterial>();
    // Only the colour map is marked sRGB; the normal and occlusion maps hold plain data.
    mat->map = textureFor(*albedo_->value(), {.srgb = true, .flipY = false, .magFilter = render::Filter::Nearest});
    mat->normalMap = textureFor(*normal_->value(), {.flipY = false});
    mat->aoMap = textureFor(*ao_->value(), {.flipY = false});
    mat->normalScale = {1, 1};
    mat->aoMapIntensity = 1;
    mat->metalness = 0;
    mat->roughness = 1;
    mesh_ = std::make_shared<render::Mesh>(geometry, mat);
    mesh_->name = std::string(kNode);
    // The model stands along its +z.
    mesh_->rotation = {-glm::half_pi<float>(), 0, 0};
    mesh_->scale = glm::vec3(float(Units::WORLDSCALE * 8));
    mesh_->castShadow = true;
    mesh_->receiveShadow = true;
    parent_.add(mesh_);
}

} // namespace game
