/*
 * Decides which point lights a frame uses and which of those each box needs.
 * keepStrongestPointLights trims the frame's list first; PointLightReach then copies world
 * positions and reaches once, so testing many boxes costs only a distance check per light. Bit i
 * of a mask is index i of that copied list, so a mask has meaning only for the object that made
 * it.
 */
#include "engine/render/gl/PointLightChoice.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace render::gl {

void keepStrongestPointLights(std::vector<PointLight*>& lights, const Camera& camera, std::size_t max) {
    if (lights.size() <= max) return;
    const glm::vec3 eye = camera.worldPosition();
    // A camera looks down its own negative z axis, hence the minus on the third column.
    const glm::vec3 forward = glm::normalize(-glm::vec3(camera.worldMatrix()[2]));
    std::vector<float> weight(lights.size());
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const glm::vec3 offset = lights[i]->worldPosition() - eye;
        const glm::vec3 across = offset - forward * glm::dot(offset, forward);
        // Only the distance sideways from the line of sight counts: intensity 10 at 3 units off it
        // weighs 10 / (1 + 9) = 1, the same as intensity 1 right on it.
        weight[i] = lights[i]->intensity / (1.0f + glm::dot(across, across));
    }
    std::vector<std::size_t> order(lights.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });
    order.resize(max);
    std::sort(order.begin(), order.end());  // the kept lights stay in scene order
    std::vector<PointLight*> kept;
    kept.reserve(max);
    for (std::size_t i : order) kept.push_back(lights[i]);
    lights = std::move(kept);
}

float pointLightReach(const PointLight& light) {
    if (light.distance > 0) return light.distance;
    const float strength = light.intensity * std::max({light.color.r, light.color.g, light.color.b});
    // Written as a negation so that NaN also gives a reach of 0.
    if (!(strength > 0)) return 0;
    // The shader's attenuation is 1 / max(d^decay, 0.01): without decay the light never falls off.
    if (!(light.decay > 0)) return std::numeric_limits<float>::infinity();
    // Solves strength / d^decay = cutoff for d: strength 1 with decay 2 gives the square root of
    // 256, a reach of 16.
    return std::pow(strength / kPointLightCutoff, 1.0f / light.decay);
}

PointLightReach::PointLightReach(const std::vector<PointLight*>& lights) : lights_(lights) {
    const std::size_t n = std::min(lights.size(), kMaxPointLights);
    lights_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        positions_.push_back(lights_[i]->worldPosition());
        reach_.push_back(pointLightReach(*lights_[i]));
        all_ |= PointLightMask(1) << i;
    }
}

PointLightMask PointLightReach::reaching(const Box3& box, const glm::mat4& toWorld) const {
    if (box.empty || all_ == 0) return all_;
    Box3 world;
    // The three low bits of i pick min or max on each axis, giving the eight corners. The world
    // box around them may be larger than the turned box, so a light can be kept needlessly but is
    // not lost.
    for (int i = 0; i < 8; ++i)
        world.expand(glm::vec3(toWorld * glm::vec4((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                                   (i & 4) ? box.max.z : box.min.z, 1)));
    PointLightMask mask = 0;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        // The nearest point of the box to the light.
        const glm::vec3 nearest = glm::clamp(positions_[i], world.min, world.max);
        const glm::vec3 offset = nearest - positions_[i];
        const float r = reach_[i];
        if (std::isinf(r) || glm::dot(offset, offset) <= r * r) mask |= PointLightMask(1) << i;
    }
    return mask;
}

std::vector<PointLight*> PointLightReach::pick(PointLightMask mask) const {
    std::vector<PointLight*> out;
    for (std::size_t i = 0; i < lights_.size(); ++i)
        if (mask & (PointLightMask(1) << i)) out.push_back(lights_[i]);
    return out;
}

} // namespace render::gl
