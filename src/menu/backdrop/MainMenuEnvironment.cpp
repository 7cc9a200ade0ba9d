/*
 * Assembles the menu's surroundings: two cloud banks, a sun, distant terrain and two cypress
 * trees. The trees hang under their own nodes, which the constructor adds to the scene and the
 * destructor takes out. assetsSettled() can be asked before an instance exists, while ready() asks
 * the built trees and terrain.
 */
#include "src/menu/backdrop/MainMenuEnvironment.hpp"

#include "engine/render/scene/Color.hpp"

#include <numbers>

namespace game {

CloudVolumeParams MainMenuEnvironment::farClouds() {
    return {.position = {0, 10, -160}, .scale = 4, .opacity = 0.2f, .color = render::hexColor(0xd6c098), .speed = 0};
}

CloudVolumeParams MainMenuEnvironment::nearClouds() {
    return {.position = {4, 0, -32}, .scale = 3, .opacity = 0.06f, .color = render::hexColor(0xa7b7d1), .speed = 0.08f};
}

WorldTerrainParams MainMenuEnvironment::distantWorld() {
    return {.position = {0, 1.5f, -96}, .rotation = {0.16f, 2, 0}, .scale = glm::vec3(0.05f), .detail = kWorldDetail,
            .focusTarget = false};
}

// Settled means no longer pending, so a failed load counts too and does not hold up the answer.
// The terrain model is checked at kWorldDetail, the detail distantWorld() uses; terrain built at
// another detail is not covered.
bool MainMenuEnvironment::assetsSettled(assets::AssetLoader& loader) {
    const auto settled = [](const auto& handle) { return handle->state() != assets::LoadState::Pending; };
    return settled(loader.model(CypressTreeA::kModel)) && settled(loader.texture(CypressTreeA::kAlbedo)) &&
           settled(loader.texture(CypressTreeA::kNormal)) && settled(loader.texture(CypressTreeA::kAo)) &&
           settled(WorldTerrain::modelFor(loader, kWorldDetail)) && settled(loader.texture(WorldTerrain::kAlbedo)) &&
           settled(loader.texture(WorldTerrain::kNormal)) && settled(loader.texture(WorldTerrain::kAo));
}

MainMenuEnvironment::MainMenuEnvironment(SceneView& view, assets::AssetLoader& loader, const WorldTerrainParams& world)
    : far_(view, view.scene(), farClouds()),
      near_(view, view.scene(), nearClouds()),
      sun_(view, SunParams{.position = glm::vec3(0, 1024, -512), .intensity = 1.4f, .color = render::hexColor(0xfff1e8)}),
      world_(view.scene(), loader, world) {
    const glm::vec3 positions[2] = {{4, 1, -3}, {1, -2, -6}};
    // The second tree is turned pi / 3, or 60 degrees, about y.
    const glm::vec3 rotations[2] = {{0, 0, 0}, {0, std::numbers::pi_v<float> / 3, 0}};
    for (int i = 0; i < 2; ++i) {
        treeGroups_[i] = std::make_shared<render::Node>();
        treeGroups_[i]->name = "cypress";
        treeGroups_[i]->position = positions[i];
        treeGroups_[i]->rotation = rotations[i];
        view.scene().add(treeGroups_[i]);
        trees_[i] = std::make_unique<CypressTreeA>(*treeGroups_[i], loader);
    }
}

MainMenuEnvironment::~MainMenuEnvironment() {
    // Runs before the members are destroyed, so the groups leave the scene while the trees in them
    // still exist.
    for (auto& g : treeGroups_) g->removeFromParent();
}

bool MainMenuEnvironment::ready() const { return trees_[0]->ready() && trees_[1]->ready() && world_.ready(); }

} // namespace game
