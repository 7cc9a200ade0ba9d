#pragma once
// What the entity units draw into: the 3D view (scene, camera, per-frame updates) and the asset
// loader (the cypress of the resources). The widened view-projection matrix of the visibility
// test is computed once per redraw and shared by every entity.
#include "engine/assets/AssetLoader.hpp"
#include "src/entities/FrustumVisibility.hpp"
#include "src/view/SceneView.hpp"

#include <string>

namespace game {

class EntityView {
public:
    // Entity nodes go under `root` (the view's scene when null).
    EntityView(SceneView& view, assets::AssetLoader* loader, render::Node* root = nullptr)
        : view_(view), loader_(loader), root_(root ? *root : view.scene()) {}
    SceneView& view() const { return view_; }
    render::Node& root() const { return root_; }
    assets::AssetLoader* loader() const { return loader_; }
    const glm::mat4& widened() {
        if (widenedAt_ != view_.redraws() + 1) {
            auto& camera = view_.camera();
            camera.updateWorldFromRoot();
            widened_ = FrustumVisibility::widenedViewProjection(camera);
            widenedAt_ = view_.redraws() + 1;
        }
        return widened_;
    }


private:
    SceneView& view_;
    assets::AssetLoader* loader_;
    render::Node& root_;
    glm::mat4 widened_{1.0f};
    std::uint64_t widenedAt_ = 0;
};

} // namespace game
