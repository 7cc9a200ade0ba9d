#pragma once
// The live picture behind the main menu: a glowing warm wall far behind, a textured cliff under a
// warm sun, two cloud banks, and the camera, with the title swelling and the camera rising a
// little when the menu first opens. Both easings count frames and never start again while the
// scene exists, so returning to the menu shows the backdrop as it was left.
//
// It builds its nodes at once and reports ready() when the cliff's model and its three maps have
// loaded; the stage shows the loading scene until then.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "src/common/cameras/RTSCamera.hpp"
#include "src/common/canvases/RenderCanvas.hpp"
#include "src/mainmenu/scenes/MainMenuEnvironment.hpp"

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

    static constexpr float kTitleScale = 0.94f;
    static constexpr glm::vec3 kCameraPosition{0, 8, 24};
    static constexpr double kCameraZoom = 102;

    // One frame of the title swell: each component 0.1 % of the way to 1 while x is below 0.97.
    // Returns whether it moved.
    static bool swellTitle(glm::vec3& scale);
    // One frame of the camera rise: 0.01 % of the way to a height of 9 while below 8.04.
    static bool riseCamera(glm::vec3& position);

    MainMenuScene(RenderCanvas& view, assets::AssetLoader& loader);
    ~MainMenuScene();
    MainMenuScene(const MainMenuScene&) = delete;
    MainMenuScene& operator=(const MainMenuScene&) = delete;

    // The cliff's model and maps have all settled (a failed one is logged by the loader and the
    // cliff goes without it).
    bool ready() const;

    const render::Node& title() const { return *title_; }
    RTSCamera& camera() { return camera_; }
    const render::Mesh* cliff() const { return cliff_.get(); }
    const MainMenuEnvironment& environment() const { return environment_; }

private:
    void frame();
    void buildCliff();

    RenderCanvas& view_;
    std::shared_ptr<render::Mesh> wall_;
    std::shared_ptr<render::Node> title_;
    RTSCamera camera_;
    MainMenuEnvironment environment_;
    assets::ModelHandle model_;
    assets::TextureHandle color_, normal_, ao_;
    std::shared_ptr<render::Mesh> cliff_;
    bool swelling_ = true, rising_ = true;
    core::Connection update_;
    std::vector<core::Connection> settled_;
};

} // namespace game
