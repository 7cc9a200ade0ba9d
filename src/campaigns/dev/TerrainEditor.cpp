#include "src/campaigns/dev/TerrainEditor.hpp"

#include "engine/render/picking/Raycaster.hpp"
#include "src/entities/Factories.hpp"
#include "src/models/ModelAssets.hpp"

#include <spdlog/spdlog.h>

#include <numbers>

namespace game {

glm::vec2 ndcInRect(glm::vec2 pointer, const ui::Rect& r) {
    return {(pointer.x - r.x) / r.w * 2 - 1, -((pointer.y - r.y) / r.h) * 2 + 1};
}

TerrainEditor::TerrainEditor(SceneView& view, assets::AssetLoader& loader)
    : view_(view), model_(loader.model(kModel)), loader_(loader), albedo_(loader.texture(kAlbedo)),
      uploads_(view, [this] { return textures(); }) {
    assets_ = std::make_unique<AssetsReady>(std::vector{albedo_}, std::vector{model_}, [this] { build(); });
}

TerrainEditor::~TerrainEditor() {
    resources_.reset();  // the list's units go before the node they draw under
    if (group_) group_->removeFromParent();
}

std::vector<std::shared_ptr<render::Texture>> TerrainEditor::textures() const {
    const auto* mat = terrain_ ? dynamic_cast<const render::StandardMaterial*>(terrain_->material.get()) : nullptr;
    if (!mat || !mat->map) return {};
    return {mat->map};
}

void TerrainEditor::build() {
    // The 2 M-triangle tree takes a worker about half a second, and the drawing layout of its
    // chunks a while more (once for the run: the world map shares the geometry); on the game
    // thread they would freeze the loading scene meanwhile.
    auto made = std::make_shared<DrawableGeometry>();
    loader_.background([made, model = model_, alive = lifetime_.watch(), this]() -> std::function<void()> {
        made->make(model, kNode);
        return [made, alive, this] {
            if (!made->geometry) {
                spdlog::error("Terrain editor: the world model has no node {}", kNode);
                if (alive.alive()) failed_ = true;
                return;
            }
            made->adopt();
            if (alive.alive()) finish(made->geometry);
        };
    });
}

void TerrainEditor::finish(const std::shared_ptr<render::Geometry>& geometry) {
    (void)geometry->bvh();  // adopted from the worker, or made now when the geometry changed meanwhile

    sun_ = std::make_unique<Sun>(view_);
    sky_ = std::make_unique<Sky>(view_);
    camera_ = std::make_unique<RTSCamera>(view_, RTSCameraParams{.position = glm::vec3(10, 128, -10)});
    controls_ = std::make_unique<RTSControls>(view_);
    entityView_ = std::make_unique<EntityView>(view_, &loader_);
    resources_ = std::make_unique<ResourceList>(*entityView_, &resourceSource);

    auto material = std::make_shared<render::StandardMaterial>();
    // The world terrain samples this image the same way: both share one texture.
    material->map = textureFor(*albedo_->value(), {.srgb = true, .flipY = false, .magFilter = render::Filter::Nearest});
    material->metalness = 0;
    material->roughness = 0.96f;
    // The model has no normals: the faces' own slopes give the relief its light.
    material->flatShading = true;
    terrain_ = std::make_shared<render::Mesh>(geometry, material);
    terrain_->name = std::string(kNode);
    terrain_->position = {512, -153, -512};
    terrain_->rotation.x = float(std::numbers::pi / 2);
    terrain_->receiveShadow = true;
    group_ = std::make_shared<render::Node>();
    group_->add(terrain_);
    view_.scene().add(group_);
    surface_ = view_.surfaceEvents().connect([this](const SDL_Event& e) { onSurfaceEvent(e); });
}

void TerrainEditor::onSurfaceEvent(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) pressed_ = true;
    if (e.type != SDL_MOUSEBUTTONUP || e.button.button != SDL_BUTTON_LEFT || !pressed_) return;
    pressed_ = false;
    // The view fills the window: its surface's rectangle starts at the window's corner.
    const glm::ivec2 size = view_.size();
    if (size.x <= 0 || size.y <= 0) return;
    click({float(e.button.x), float(e.button.y)}, ui::Rect{0, 0, float(size.x), float(size.y)});
}

std::optional<glm::vec3> TerrainEditor::click(glm::vec2 pointer, const ui::Rect& surface) {
    if (!terrain_) return std::nullopt;
    const glm::vec2 ndc = ndcInRect(pointer, surface);
    render::Camera& camera = view_.camera();
    if (!camera.parent()) camera.updateMatrixWorld();
    group_->updateMatrixWorld();
    render::Raycaster caster;
    caster.setFromCamera(ndc, camera);
    const auto hits = caster.intersect(*terrain_, true);
    spdlog::info("{} intersects {} {} {}", hits.size(), ndc.x, ndc.y, terrain_->name);
    if (hits.empty()) return std::nullopt;
    const glm::vec3 p = hits.front().point;
    createResource({.region = "dev", ._position = {p.x, p.y, p.z}});
    return p;
}

} // namespace game
