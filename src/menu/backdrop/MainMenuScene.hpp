#pragma once
// The live picture behind the main menu: a glowing warm wall far behind, a textured cliff under a
// warm sun, two cloud banks, and the camera, with the title swelling and the camera rising a
// little when the menu first opens. Both easings count frames and never start again while the
// scene exists, so returning to the menu shows the backdrop as it was left.
//
// Its post chain draws the scene with one sample, then brightness-contrast 0.2 and film noise 0.02
// by colour dodge. While the SMAA setting is on, SMAA joins the same chain ahead of them, so the
// contrast and the grain reach the screen with SMAA too (the camera's own SMAA-only chain would
// otherwise replace them).
//
// It builds its nodes at once and reports ready() when the cliff's model and its three maps, the
// trees and the distant world have loaded; the stage shows the loading scene until then.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/passes/ContrastNoisePass.hpp"
#include "engine/render/scene/Material.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "engine/render/text/Text.hpp"
#include "src/menu/backdrop/MainMenuEnvironment.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/RTSCamera.hpp"

#include <glm/vec3.hpp>

#include <memory>

namespace game {

class MainMenuScene {
public:
    static constexpr const char* kCliffModel = "/assets/maincliff-Bnq6fqMR.gltf";
    static constexpr const char* kCliffColor = "/assets/mainmenucliff_Albedo-u4wL1cFc.jpg";
    static constexpr const char* kCliffNormal = "/assets/mainmenucliff_Normal-CTBqz8nE.png";
    static constexpr const char* kCliffAo = "/assets/mainmenucliff_AO-BlAMXWOD.png";
    static constexpr const char* kCliffNode = "instance_mesh";
    static constexpr const char* kTitleFont = "/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf";
    static constexpr const char* kTitle = "VELLORIAN";
    static constexpr glm::vec3 kTitlePosition{0, 9, -128};
    static constexpr float kTitleFontSize = 5.8f;
    static constexpr float kTitleOpacity = 0.04f;

    static constexpr float kTitleScale = 0.94f;
    static constexpr glm::vec3 kCameraPosition{0, 8, 24};
    static constexpr double kCameraZoom = 102;
    static constexpr float kContrast = 0.2f;
    static constexpr float kNoiseOpacity = 0.02f;

    // One frame of the title swell: each component 0.1 % of the way to 1 while x is below 0.97.
    // Returns whether it moved.
    static bool swellTitle(glm::vec3& scale);
    // One frame of the camera rise: 0.01 % of the way to a height of 9 while below 8.04.
    static bool riseCamera(glm::vec3& position);

    // Starts the loads of the backdrop's model and maps (once; the loader caches them) and tells
    // whether all have settled, so a stage can keep the loading scene until then.
    static bool assetsSettled(assets::AssetLoader& loader);

    // `worldDetail`: the share of the distant world's triangles drawn (1: the full model).
    MainMenuScene(SceneView& view, assets::AssetLoader& loader, float worldDetail = MainMenuEnvironment::kWorldDetail);
    ~MainMenuScene();
    MainMenuScene(const MainMenuScene&) = delete;
    MainMenuScene& operator=(const MainMenuScene&) = delete;

    // The cliff's model and maps have all settled (a failed one is logged by the loader and the
    // cliff goes without it), and the trees and the distant world are built.
    bool ready() const;

    const render::Node& title() const { return *title_; }
    // The title's text in the title group (null when its font could not be read, which is logged).
    const render::Text* titleText() const { return titleText_.get(); }
    RTSCamera& camera() { return camera_; }
    const render::Mesh* cliff() const { return cliff_.get(); }
    const MainMenuEnvironment& environment() const { return environment_; }
    const render::PostChain& postChain() const { return *chain_; }

private:
    bool cliffSettled() const;
    void frame(double dt);
    void buildChain();
    void buildCliff();

    SceneView& view_;
    std::shared_ptr<render::Mesh> wall_;
    std::shared_ptr<render::Node> title_;
    std::shared_ptr<render::Text> titleText_;
    RTSCamera camera_;
    MainMenuEnvironment environment_;
    assets::ModelHandle model_;
    assets::TextureHandle color_, normal_, ao_;
    std::shared_ptr<render::Mesh> cliff_;
    bool swelling_ = true, rising_ = true;
    std::unique_ptr<render::PostChain> chain_;
    render::ContrastNoisePass* grade_ = nullptr;
    core::Connection smaaWatch_;
    core::Connection update_;
    std::vector<core::Connection> settled_;
};

} // namespace game
