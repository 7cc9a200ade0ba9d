#pragma once
// The environment sun: a shadow-casting directional light aimed at the world origin, with a
// hemisphere light one unit above it. Its strength drifts with a noise of the game time; its
// shadow square shrinks as the view's camera zooms in. The shadow map is 4096 x 4096, redrawn
// every frame.
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Light.hpp"
#include "src/view/SceneView.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace game {

struct SunParams {
    std::optional<glm::vec3> position;    // default (512, 512, 512)
    std::optional<float> intensity;       // the hemisphere light's (default 1)
    std::optional<glm::vec3> color;       // linear; directional colour and hemisphere sky colour
    std::optional<glm::vec3> groundColor; // linear; hemisphere ground colour (default white)
    std::function<double()> gameTime;     // game seconds; default: GameClock::time
    render::Node* parent = nullptr;       // where the light goes; default: the view's scene
};

class Sun {
public:
    static constexpr int kShadowMapSize = 4096;

    explicit Sun(SceneView& view, const SunParams& params = {});
    ~Sun();
    Sun(const Sun&) = delete;
    Sun& operator=(const Sun&) = delete;

    render::DirectionalLight& light() { return *light_; }
    render::HemisphereLight& hemisphere() { return *hemisphere_; }
    // One frame: intensity from the game time, shadow extent from the zoom when it changed.
    void update(double gameTime, double cameraZoom);

    static double intensityAt(double gameTime);
    static double shadowHalfExtent(double zoom);

private:
    SceneView& view_;
    std::function<double()> gameTime_;
    std::shared_ptr<render::DirectionalLight> light_;
    std::shared_ptr<render::HemisphereLight> hemisphere_;
    double lastZoom_ = -1;
    core::Connection update_;
};

} // namespace game
