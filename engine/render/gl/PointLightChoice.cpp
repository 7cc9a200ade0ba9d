#include "engine/render/gl/PointLightChoice.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <numeric>

namespace render::gl {

void keepStrongestPointLights(std::vector<PointLight*>& lights, const Camera& camera, std::size_t max) {
    if (lights.size() <= max) return;
    const glm::vec3 eye = camera.worldPosition();
    const glm::vec3 forward = glm::normalize(-glm::vec3(camera.worldMatrix()[2]));
    std::vector<float> weight(lights.size());
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const glm::vec3 offset = lights[i]->worldPosition() - eye;
        const glm::vec3 across = offset - forward * glm::dot(offset, forward);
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

} // namespace render::gl
