#pragma once
// "texture" (Texture Test): two grass planes drawn with hex-tiled sampling, side by side, one with
// a grid and one with a white cube floating over it, under the environment sun and sky. Both
// planes share one texture.
#include "engine/assets/AssetLoader.hpp"
#include "src/campaigns/CampaignRegistry.hpp"
#include "src/models/AssetsReady.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/RTSControls.hpp"
#include "src/view/environment/Sky.hpp"
#include "src/view/environment/Sun.hpp"

#include <memory>

namespace game {

class TextureCampaign final : public CampaignScene {
public:
    static constexpr std::string_view kGrass = "/assets/grass2_128-BkF0SK80.png";

    TextureCampaign(SceneView& view, assets::AssetLoader& loader);
    ~TextureCampaign() override;
    bool ready() const override { return assets_->ready(); }

    const std::shared_ptr<render::Node>& left() const { return left_; }
    const std::shared_ptr<render::Node>& right() const { return right_; }

private:
    void build();
    SceneView& view_;
    assets::TextureHandle grass_;
    std::shared_ptr<render::Node> left_, right_;
    std::unique_ptr<Sun> sun_;
    std::unique_ptr<Sky> sky_;
    std::unique_ptr<RTSCamera> camera_;
    std::unique_ptr<RTSControls> controls_;
    std::unique_ptr<AssetsReady> assets_;
};

} // namespace game
