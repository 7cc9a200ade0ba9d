#pragma once
// A static daylight sky after the Preetham model, drawn on the inside of a cube around the world
// origin at the far end of the depth range. It does not follow the clock.
#include "engine/render/scene/Material.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "src/view/SceneView.hpp"

#include <memory>
#include <optional>

namespace game {

struct SkyParams {
    std::optional<float> turbidity, rayleigh, mieCoefficient, mieDirectionalG, inclination, azimuth, distance;
    std::optional<glm::vec3> sunPosition;  // default: from inclination and azimuth
};

class Sky {
public:
    static constexpr float kTurbidity = 10, kRayleigh = 0.5f, kMieCoefficient = 0.005f, kMieDirectionalG = 0.8f;
    static constexpr float kInclination = 0.6f, kAzimuth = 0.1f, kDistance = 1000;

    Sky(SceneView& view, const SkyParams& params = {});
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    render::SkyMaterial& material() { return *material_; }
    static glm::vec3 sunDirection(float inclination, float azimuth);

private:
    std::shared_ptr<render::SkyMaterial> material_;
    std::shared_ptr<render::Mesh> mesh_;
};

} // namespace game
