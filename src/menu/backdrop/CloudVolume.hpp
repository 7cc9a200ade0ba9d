#pragma once
// A cloud bank: a loose cluster of flat translucent puffs that always face the camera, drawn back
// to front without writing depth, lit by the scene and tinted with the cloud's colour.
//
// The motion lives in CloudPuffs (no GPU, so it is tested alone). Every puff of a bank has the same
// lit colour, so blending them back to front equals blending that colour once with their combined
// coverage, 1 - prod(1 - opacity * alpha). CloudVolume paints that coverage on the CPU into a small
// image facing the camera over the part of the bank in view, and draws it as one quad: the puffs
// are many times the screen's size, and twenty full-screen blends a bank cost the software
// renderer far more than the whole rest of the menu frame.
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Material.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "engine/render/scene/Node.hpp"

#include <glm/mat3x3.hpp>
#include "src/view/SceneView.hpp"

#include <glm/vec3.hpp>

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace game {

struct CloudVolumeParams {
    glm::vec3 position{0.0f};
    float scale = 1;
    float opacity = 1;
    glm::vec3 color{1.0f};  // linear
    // Swell and turn rate; 0 keeps every puff still.
    float speed = 0;
    int puffs = 20;
};

struct CloudPuff {
    glm::vec3 offset;  // from the cloud's centre, before its scale
    float baseSize;    // width of the quad at rest
    float phase;       // of the swell, radians
    float spin;        // +1 or -1: which way it turns about the view direction
    // Derived each update:
    float size;
    float roll;        // about the view direction, radians
    float opacity;     // the cloud's, faded near the camera
};

class CloudPuffs {
public:
    static constexpr float kBaseSize = 6;
    static constexpr float kSwell = 4;         // a puff grows up to base size + 4
    static constexpr float kFadeDistance = 10;  // nearer than this to the camera, a puff fades
    static constexpr glm::vec3 kHalfExtents{5, 1, 1};

    // `draw` gives uniform numbers in [0, 1) (the game's random source by default).
    explicit CloudPuffs(const CloudVolumeParams& params, std::function<double()> draw = {});

    // Advances the swell and the turn by `dt` seconds, then fades puffs by their distance from
    // `camera` (world space; `center` is the cloud's world position).
    void update(double dt, glm::vec3 center, glm::vec3 camera);
    const std::vector<CloudPuff>& puffs() const { return puffs_; }
    // Indices of the puffs from the farthest from `camera` to the nearest.
    std::vector<std::size_t> backToFront(glm::vec3 center, glm::vec3 camera) const;
    const CloudVolumeParams& params() const { return params_; }

private:
    CloudVolumeParams params_;
    std::vector<CloudPuff> puffs_;
    double time_ = 0;
};

// The colour a rough (roughness 1, metalness 0), camera-facing flat surface of base colour `base`
// takes from the scene's directional and hemisphere lights under an orthographic camera whose
// world orientation is `cameraRotation`: the standard material's diffuse and specular terms,
// which are the same over the whole quad because its normal is the view direction.
glm::vec3 litFacingColor(render::Node& scene, const glm::mat3& cameraRotation, glm::vec3 base);

// The soft, round, white puff on a transparent background that every cloud draws with: a
// radial falloff with a little low-frequency unevenness, premultiplied-friendly (white RGB).
std::shared_ptr<render::Texture> makePuffTexture(int size = 128);
// The puff's alpha at (dx, dy) from its centre, in half-widths (the quad spans -1..1).
float puffAlpha(float dx, float dy);

// A puff as seen on the plane the coverage is painted on: centre and width in plane units, its
// turn about the view direction, and its opacity.
struct PuffFootprint {
    glm::vec2 center;
    float size;
    float roll;
    float opacity;
    bool operator==(const PuffFootprint&) const = default;
};

// Paints the combined coverage of `puffs` over the rectangle [lo, hi] of the plane into `rgba`
// (width x height, first row at hi.y): white, with alpha 1 - prod(1 - opacity * puffAlpha).
void paintCoverage(const std::vector<PuffFootprint>& puffs, glm::vec2 lo, glm::vec2 hi, int width, int height,
                   std::vector<std::uint8_t>& rgba);

class CloudVolume {
public:
    CloudVolume(SceneView& view, render::Node& parent, const CloudVolumeParams& params,
                std::function<double()> draw = {});
    ~CloudVolume();
    CloudVolume(const CloudVolume&) = delete;
    CloudVolume& operator=(const CloudVolume&) = delete;

    // Width of the coverage image in texels; its height follows the view's aspect.
    static constexpr int kCoverageWidth = 128;

    const CloudPuffs& motion() const { return motion_; }
    const render::Node& group() const { return *group_; }
    // The one quad the bank draws with; its texture holds the coverage.
    const render::Mesh& quad() const { return *quad_; }

private:
    void follow(double dt);

    SceneView& view_;
    CloudPuffs motion_;
    std::shared_ptr<render::Node> group_;
    std::shared_ptr<render::Mesh> quad_;
    // Lit once per redraw on the CPU: a full lit shader on every cloud pixel would cost more than
    // the whole rest of the menu frame on a software renderer, for one colour per bank.
    std::shared_ptr<render::BasicMaterial> material_;
    std::shared_ptr<render::Texture> coverage_;
    std::vector<PuffFootprint> footprints_, painted_;
    glm::vec2 paintedLo_{0.0f}, paintedHi_{0.0f};
    glm::vec3 color_;
    core::Connection update_;
};

} // namespace game
