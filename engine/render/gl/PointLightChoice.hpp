#pragma once
// Point lights share one shader variant: a fixed number of slots with a count uniform, so a scene
// of 3 lights and one of 300 build the same program. When a frame has more lights than slots,
// those that light the middle of the view most are kept: ranked by intensity over
// (1 + squared distance from the camera's line of sight), ties in scene order.
//
// Each drawn part (a chunk of a big mesh, or a whole small one) then gets only the kept lights
// whose reach meets its bounding box, and a part that no light reaches is drawn with the variant
// without point lights: a point light costs a software rasteriser about as much as the rest of a
// pixel's shading, and on a wide map most of the screen lies out of every lamp's reach.
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Geometry.hpp"
#include "engine/render/scene/Light.hpp"

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render::gl {

inline constexpr std::size_t kMaxPointLights = 8;

// Keeps at most `max` of `lights` (in their scene order), dropping the weakest by the rule above.
void keepStrongestPointLights(std::vector<PointLight*>& lights, const Camera& camera, std::size_t max = kMaxPointLights);

// The irradiance under which a light without a cut-off distance is taken to light nothing. Its
// diffuse light on a surface of albedo 0.3 is then under 0.0004 of radiance: under half a step of
// the 8-bit output at the brightness of a sunlit landscape (ACES at exposure 1.2, sRGB), and at
// most about one step on the darkest surfaces.
inline constexpr float kPointLightCutoff = 1.0f / 256;

// How far `light` reaches: its cut-off distance when it has one (the shader lights nothing beyond
// it), else the distance at which its irradiance (colour x intensity / d^decay, the brightest
// channel) falls to kPointLightCutoff; unbounded for a light that does not fall off.
float pointLightReach(const PointLight& light);

// A bit set (bit i: lights[i]) of which lights a box reaches.
using PointLightMask = std::uint32_t;
static_assert(kMaxPointLights <= 32, "a mask bit for each point light slot");

// The frame's point lights (at most kMaxPointLights) with their world positions and reaches.
class PointLightReach {
public:
    explicit PointLightReach(const std::vector<PointLight*>& lights);
    // All the lights.
    PointLightMask all() const { return all_; }
    // The lights whose reach meets `box` (in the space `toWorld` takes to the world); all of them
    // for an empty box, which cannot be bounded.
    PointLightMask reaching(const Box3& box, const glm::mat4& toWorld) const;
    // The lights of `mask`, in their order in the frame.
    std::vector<PointLight*> pick(PointLightMask mask) const;

private:
    std::vector<PointLight*> lights_;
    std::vector<glm::vec3> positions_;
    std::vector<float> reach_;
    PointLightMask all_ = 0;
};

} // namespace render::gl
