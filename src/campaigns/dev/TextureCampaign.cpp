/*
 * Waits for the grass texture, then builds the entire scene in one step. The constructor only
 * requests the texture and hands build() to the readiness object as its callback; until that runs,
 * the units and both groups are null. Accessors and the destructor must therefore cope with a
 * scene that was never built.
 */
#include "src/campaigns/dev/TextureCampaign.hpp"

#include "src/campaigns/dev/DevScenery.hpp"
#include "src/campaigns/dev/HexTiledPlane.hpp"
#include "src/models/ModelAssets.hpp"

#include <limits>

namespace game {

TextureCampaign::TextureCampaign(SceneView& view, assets::AssetLoader& loader)
    : view_(view), grass_(loader.texture(kGrass)) {
    assets_ = std::make_unique<AssetsReady>(std::vector{grass_}, std::vector<assets::ModelHandle>{}, [this] { build(); });
}

TextureCampaign::~TextureCampaign() {
    // Null when the campaign ends before the grass has loaded.
    if (left_) left_->removeFromParent();
    if (right_) right_->removeFromParent();
}

void TextureCampaign::build() {
    // Built only once the grass has loaded, so the loading scene has the view to itself meanwhile.
    sun_ = std::make_unique<Sun>(view_);
    sky_ = std::make_unique<Sky>(view_);
    camera_ = std::make_unique<RTSCamera>(view_, RTSCameraParams{.position = glm::vec3(10, 10, -10)});
    RTSControlsParams controls;
    controls.maxPolarAngle = std::numeric_limits<double>::infinity();
    controls_ = std::make_unique<RTSControls>(view_, controls);

    // Repeat wrapping lets texture coordinates outside 0 to 1 continue the grass instead of
    // smearing its edge pixels.
    auto grass = textureFor(*grass_->value(), {.srgb = true, .wrapS = render::Wrap::Repeat, .wrapT = render::Wrap::Repeat});
    left_ = std::make_shared<render::Node>();
    left_->add(makeCalibrationGrid());
    left_->add(makeHexTiledPlane(10, grass));

    right_ = std::make_shared<render::Node>();
    right_->position = {11, 0, 0};
    right_->add(makeHexTiledPlane(10, grass));
    auto white = std::make_shared<render::StandardMaterial>();
    auto box = std::make_shared<render::Mesh>(render::makeBox(1, 1, 1), white);
    // The unit cube is centred here, so it spans 0.5 to 1.5 and hangs half a unit above the plane.
    box->position.y = 1;
    box->castShadow = true;
    right_->add(box);
    view_.scene().add(left_);
    view_.scene().add(right_);
}

} // namespace game
