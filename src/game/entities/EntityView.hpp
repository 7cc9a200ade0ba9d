#pragma once
// What the entity units draw into: the 3D view (scene, camera, per-frame updates) and the asset
// loader (the cypress of the resources). The widened view-projection matrix of the visibility
// test is computed once per redraw and shared by every entity.
#include "engine/assets/AssetLoader.hpp"
#include "src/common/canvases/RenderCanvas.hpp"
#include "src/game/entities/FrustumVisibility.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace game {

// A text of the scene: lines of `scales` world units at points of a node, drawn by the overlay over
// the view at their projected places (`onTop`: over every scene object).
class SceneText {
public:
    struct Line {
        std::string text;
        glm::vec3 local{0.0f};  // in the node's frame
        float size = 1;         // world units
        std::uint32_t color = 0xffffff;
    };
    virtual ~SceneText() = default;
    virtual const render::Node* textNode() const = 0;
    virtual std::vector<Line> textLines() const = 0;
};

class EntityView {
public:
    // Entity nodes go under `root` (the view's scene when null).
    EntityView(RenderCanvas& view, assets::AssetLoader* loader, render::Node* root = nullptr)
        : view_(view), loader_(loader), root_(root ? *root : view.scene()) {}
    RenderCanvas& view() const { return view_; }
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

    // Texts drawn over the view while registered (labels register for their life).
    void addText(const SceneText* t) { texts_.push_back(t); }
    void removeText(const SceneText* t) { texts_.erase(std::remove(texts_.begin(), texts_.end(), t), texts_.end()); }
    const std::vector<const SceneText*>& texts() const { return texts_; }

private:
    std::vector<const SceneText*> texts_;
    RenderCanvas& view_;
    assets::AssetLoader* loader_;
    render::Node& root_;
    glm::mat4 widened_{1.0f};
    std::uint64_t widenedAt_ = 0;
};

} // namespace game
