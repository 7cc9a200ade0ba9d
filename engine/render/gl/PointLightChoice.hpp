#pragma once
// Point lights share one shader variant: a fixed number of slots with a count uniform, so a scene
// of 3 lights and one of 300 build the same program. When a frame has more lights than slots,
// those that light the middle of the view most are kept: ranked by intensity over
// (1 + squared distance from the camera's line of sight), ties in scene order.
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Light.hpp"

#include <cstddef>
#include <vector>

namespace render::gl {

inline constexpr std::size_t kMaxPointLights = 8;

// Keeps at most `max` of `lights` (in their scene order), dropping the weakest by the rule above.
void keepStrongestPointLights(std::vector<PointLight*>& lights, const Camera& camera, std::size_t max = kMaxPointLights);

} // namespace render::gl
