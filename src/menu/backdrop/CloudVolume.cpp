/*
 * Moves a random cluster of puffs and flattens it into one small alpha image shown on a single
 * quad. On each view update follow() advances CloudPuffs, projects the puffs as footprints onto a
 * plane through the bank's centre, and lets paintCoverage() combine how much they hide. The last
 * painted footprints and rectangle are kept, and the image is redone only when either differs. The
 * quad's transform and its lit colour are set on every run, whether or not the image was redone.
 */
#include "src/menu/backdrop/CloudVolume.hpp"

#include "engine/core/Random.hpp"
#include "engine/render/scene/Geometry.hpp"
#include "engine/render/scene/Light.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

CloudPuffs::CloudPuffs(const CloudVolumeParams& params, std::function<double()> draw) : params_(params) {
    if (!draw) draw = [] { return core::random(); };
    // A negative count would turn into a huge size_t, so it is raised to 0; the loop then adds
    // nothing.
    puffs_.reserve(std::size_t(std::max(0, params.puffs)));
    for (int i = 0; i < params.puffs; ++i) {
        CloudPuff p{};
        p.offset = glm::vec3(float(draw()) * 2 - 1, float(draw()) * 2 - 1, float(draw()) * 2 - 1) * kHalfExtents;
        // Nearer the middle, larger: full size at the centre, a quarter at the box's corners and beyond.
        const float outward = glm::length(p.offset / kHalfExtents) / std::sqrt(3.0f);
        // A puff at offset (2.5, 0, 0) has outward 0.5 / 1.732 = 0.29 and a base size of 6 * 0.71
        // = 4.3; from 0.75 outward the size stays at 1.5.
        p.baseSize = kBaseSize * std::max(0.25f, 1 - outward);
        p.phase = float(draw()) * 2 * std::numbers::pi_v<float>;
        p.spin = draw() < 0.5 ? -1.0f : 1.0f;
        p.roll = float(draw()) * 2 * std::numbers::pi_v<float>;
        p.size = p.baseSize;
        p.opacity = params.opacity;
        puffs_.push_back(p);
    }
    // Sizes start on their swell curve, so the first frame already matches the motion.
    update(0, params.position, params.position + glm::vec3(0, 0, 1e6f));
}

// With speed 0 the size and roll hold still, but opacity still follows the camera, so this has to
// run even for a motionless bank.
void CloudPuffs::update(double dt, glm::vec3 center, glm::vec3 camera) {
    time_ += dt;
    const float step = float(dt) * params_.speed;
    for (CloudPuff& p : puffs_) {
        // One radian per second per unit of speed, for both the swell and the turn.
        p.phase += step;
        p.roll += step * p.spin;
        p.size = p.baseSize + kSwell * 0.5f * (1 - std::cos(p.phase));
        const float distance = glm::length(center + p.offset * params_.scale - camera);
        // At 5 units from the camera a puff has half the bank's opacity, and it vanishes as the
        // camera reaches its centre.
        p.opacity = params_.opacity * std::clamp(distance / kFadeDistance, 0.0f, 1.0f);
    }
}

std::vector<std::size_t> CloudPuffs::backToFront(glm::vec3 center, glm::vec3 camera) const {
    std::vector<std::size_t> order(puffs_.size());
    std::vector<float> distance(puffs_.size());
    for (std::size_t i = 0; i < puffs_.size(); ++i) {
        order[i] = i;
        distance[i] = glm::length(center + puffs_[i].offset * params_.scale - camera);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return distance[a] > distance[b]; });
    return order;
}

glm::vec3 litFacingColor(render::Node& scene, const glm::mat3& cameraRotation, glm::vec3 base) {
    constexpr float kPi = std::numbers::pi_v<float>;
    const glm::vec3 n = glm::normalize(cameraRotation[2]);  // toward the eye, for every fragment
    const glm::vec3 v = n;
    // Roughness 1 (no derivative widening can raise it further): alpha = a2 = 1.
    const float a2 = 1;
    const glm::vec3 f0(0.04f);
    glm::vec3 diffuse(0.0f), specular(0.0f);
    scene.traverse([&](render::Node& node) {
        if (!node.visible) return;
        if (auto* d = dynamic_cast<render::DirectionalLight*>(&node)) {
            d->updateWorldFromRoot();
            if (auto t = d->target.lock()) t->updateWorldFromRoot();
            const glm::vec3 l = glm::normalize(d->worldPosition() - d->targetWorldPosition());
            const float nl = glm::clamp(glm::dot(n, l), 0.0f, 1.0f);
            const glm::vec3 e = nl * d->color * d->intensity;
            const glm::vec3 h = glm::normalize(l + v);
            const float nv = glm::clamp(glm::dot(n, v), 0.0f, 1.0f);
            const float nh = glm::clamp(glm::dot(n, h), 0.0f, 1.0f);
            const float vh = glm::clamp(glm::dot(v, h), 0.0f, 1.0f);
            // With a2 at 1 the power term is 1, leaving a constant 1 / pi whatever the light's
            // angle.
            const float dTerm = a2 / (kPi * std::pow(nh * nh * (a2 - 1) + 1, 2.0f));
            const float vis = 0.5f / std::max(nl * std::sqrt(a2 + (1 - a2) * nv * nv) + nv * std::sqrt(a2 + (1 - a2) * nl * nl), 1e-6f);
            // Spherical Gaussian form of Schlick's Fresnel: at vh = 1 it is 2^-12.5, about 0.0002,
            // so a head-on light reflects little more than f0.
            const float sg = std::exp2((-5.55473f * vh - 6.98316f) * vh);
            const glm::vec3 fresnel = f0 * (1 - sg) + glm::vec3(sg);
            specular += e * fresnel * vis * dTerm;
            diffuse += e * base / kPi;
        } else if (auto* hl = dynamic_cast<render::HemisphereLight*>(&node)) {
            hl->updateWorldFromRoot();
            const glm::vec3 up = glm::normalize(hl->worldPosition());
            // Maps the cosine from -1..1 to 0..1: a surface facing along up takes color, one
            // facing away groundColor, and one at right angles an even mix.
            const float w = 0.5f * glm::dot(n, up) + 0.5f;
            diffuse += glm::mix(hl->groundColor, hl->color, w) * hl->intensity * base / kPi;
        }
    });
    return diffuse + specular;
}

float puffAlpha(float dx, float dy) {
    const float r = std::sqrt(dx * dx + dy * dy);
    // The rim lies between 0.88 and 1, so from 1 outward the falloff is zero anyway; leaving early
    // saves the trigonometry.
    if (r >= 1) return 0;
    const float angle = std::atan2(dy, dx);
    // A slightly lumpy rim, so overlapping puffs do not read as discs.
    const float rim = 1 - 0.12f * (0.5f + 0.5f * std::sin(angle * 5 + 1.3f)) * (0.5f + 0.5f * std::cos(angle * 3));
    const float t = std::clamp(r / rim, 0.0f, 1.0f);
    // With r = 0.5 and a rim of 1, s is 0.75 and the alpha 0.5625.
    const float s = 1 - t * t;
    return s * s;  // soft to the edge, zero at it
}

std::shared_ptr<render::Texture> makePuffTexture(int size) {
    render::TextureDesc d;
    d.width = d.height = size;
    d.rgba.resize(std::size_t(size) * std::size_t(size) * 4);
    const float half = float(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float a = puffAlpha((float(x) + 0.5f - half) / half, (float(y) + 0.5f - half) / half);
            std::uint8_t* px = &d.rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            // Alpha alone carries the shape; keeping RGB white even where it is transparent stops
            // filtering from darkening the edges.
            px[0] = px[1] = px[2] = 255;
            px[3] = std::uint8_t(std::lround(a * 255));
        }
    d.srgb = true;
    d.wrapS = d.wrapT = render::Wrap::ClampToEdge;
    return std::make_shared<render::Texture>(std::move(d));
}

namespace {

// The puff's alpha on a grid, sampled bilinearly: the shape's trigonometry once, not per texel.
class PuffTable {
public:
    static constexpr int kSize = 128;
    // One sample more than cells in each direction, 129 by 129, so every cell has a right and a
    // lower neighbour to blend with.
    PuffTable() : alpha_(std::size_t(kSize + 1) * (kSize + 1)) {
        for (int y = 0; y <= kSize; ++y)
            for (int x = 0; x <= kSize; ++x)
                alpha_[std::size_t(y) * (kSize + 1) + std::size_t(x)] =
                    puffAlpha(float(x) / kSize * 2 - 1, float(y) / kSize * 2 - 1);
    }
    // (u, v) in half-widths from the centre.
    float at(float u, float v) const {
        const float fx = (u + 1) * 0.5f * kSize, fy = (v + 1) * 0.5f * kSize;
        // Keeps x and y at 127 at most, so row[kSize + 2] reaches no further than the table's last
        // entry. The alpha is zero on the border, so the cut leaves no visible step.
        if (fx < 0 || fy < 0 || fx >= kSize || fy >= kSize) return 0;
        const int x = int(fx), y = int(fy);
        const float tx = fx - float(x), ty = fy - float(y);
        const float* row = &alpha_[std::size_t(y) * (kSize + 1) + std::size_t(x)];
        const float top = row[0] + (row[1] - row[0]) * tx;
        const float bottom = row[kSize + 1] + (row[kSize + 2] - row[kSize + 1]) * tx;
        return top + (bottom - top) * ty;
    }

private:
    std::vector<float> alpha_;
};

} // namespace

void paintCoverage(const std::vector<PuffFootprint>& puffs, glm::vec2 lo, glm::vec2 hi, int width, int height,
                   std::vector<std::uint8_t>& rgba) {
    // Built on the first call and shared by every bank after that.
    static const PuffTable table;
    rgba.assign(std::size_t(width) * std::size_t(height) * 4, 255);
    struct Prepared { glm::vec2 center; float inverseHalf, c, s, opacity; };
    std::vector<Prepared> prepared;
    prepared.reserve(puffs.size());
    // Dropping sizes of zero or less also avoids a division by zero in 2 / p.size. Under a
    // perspective camera, a puff across the camera plane from the bank's centre arrives from
    // follow() with a negative size and is left out here.
    for (const PuffFootprint& p : puffs)
        if (p.size > 0 && p.opacity > 0)
            prepared.push_back({p.center, 2 / p.size, std::cos(p.roll), std::sin(p.roll), p.opacity});
    const glm::vec2 step = (hi - lo) / glm::vec2(float(width), float(height));
    for (int row = 0; row < height; ++row) {
        const float y = hi.y - (float(row) + 0.5f) * step.y;
        for (int col = 0; col < width; ++col) {
            const float x = lo.x + (float(col) + 0.5f) * step.x;
            float clear = 1;  // how much of what lies behind shows through
            for (const Prepared& p : prepared) {
                const float dx = (x - p.center.x) * p.inverseHalf, dy = (y - p.center.y) * p.inverseHalf;
                // Into the puff's own axes: it is turned by its roll about the view direction.
                const float u = p.c * dx + p.s * dy, v = -p.s * dx + p.c * dy;
                // Two puffs of opacity 0.2 centred on this texel leave 0.8 * 0.8 = 0.64 clear,
                // stored as alpha 92. The product does not depend on order, so the puffs need no
                // sorting.
                clear *= 1 - p.opacity * table.at(u, v);
            }
            rgba[(std::size_t(row) * std::size_t(width) + std::size_t(col)) * 4 + 3] =
                std::uint8_t(std::lround(std::clamp(1 - clear, 0.0f, 1.0f) * 255));
        }
    }
}

CloudVolume::CloudVolume(SceneView& view, render::Node& parent, const CloudVolumeParams& params,
                         std::function<double()> draw)
    : view_(view), motion_(params, std::move(draw)), group_(std::make_shared<render::Node>()) {
    group_->name = "cloud";
    group_->position = params.position;
    group_->scale = glm::vec3(params.scale);
    parent.add(group_);
    color_ = params.color;
    render::TextureDesc d;
    d.width = d.height = 1;
    // A single transparent texel serves until follow() paints the first image.
    d.rgba = {255, 255, 255, 0};
    d.minFilter = render::Filter::Linear;  // redrawn often and never minified much: no mipmaps
    coverage_ = std::make_shared<render::Texture>(std::move(d));
    material_ = std::make_shared<render::BasicMaterial>();
    material_->map = coverage_;
    material_->transparent = true;
    material_->depthWrite = false;
    material_->side = render::Side::Double;
    quad_ = std::make_shared<render::Mesh>(render::makePlane(1, 1), material_);
    quad_->name = "cloud puffs";
    quad_->frustumCulled = false;
    group_->add(quad_);
    follow(0);
    update_ = view_.onUpdate([this](double dt) { follow(dt); });
}

CloudVolume::~CloudVolume() { group_->removeFromParent(); }

void CloudVolume::follow(double dt) {
    render::Camera& cam = view_.camera();
    cam.updateWorldFromRoot();
    const glm::mat4 camWorld = cam.worldMatrix();
    const glm::mat4 toCamera = glm::inverse(camWorld);
    const glm::vec3 eye(camWorld[3]);
    group_->updateWorldFromRoot();
    const glm::vec3 center = group_->worldPosition();
    const float scale = motion_.params().scale;
    motion_.update(dt, center, eye);
    const glm::mat3 camRotation(glm::normalize(glm::vec3(camWorld[0])), glm::normalize(glm::vec3(camWorld[1])),
                                glm::normalize(glm::vec3(camWorld[2])));

    // The plane of the image: facing the camera through the bank's centre, over what the camera
    // sees of it (the view's corners unprojected at that depth).
    const float depth = glm::vec3(toCamera * glm::vec4(center, 1)).z;
    // A point on the view axis at the plane's depth is projected to learn its NDC depth, which
    // corner() then needs to unproject the view's corners onto that same plane.
    const glm::vec4 clip = cam.projection() * glm::vec4(0, 0, depth, 1);
    const float ndcZ = clip.z / clip.w;
    const glm::mat4 unproject = glm::inverse(cam.projection());
    const auto corner = [&](float x, float y) {
        const glm::vec4 p = unproject * glm::vec4(x, y, ndcZ, 1);
        return glm::vec2(p) / p.w;
    };
    const glm::vec2 lo = corner(-1, -1), hi = corner(1, 1);

    footprints_.clear();
    for (const CloudPuff& p : motion_.puffs()) {
        const glm::vec3 at = glm::vec3(toCamera * glm::vec4(center + p.offset * scale, 1));
        // A perspective camera shows a nearer puff larger: its footprint on the plane grows so.
        const float toPlane = cam.orthographic() || at.z == 0 ? 1 : depth / at.z;
        // With the plane at depth -32 and a puff at -30, toPlane is 1.067, and both its position
        // and its width grow by that factor.
        footprints_.push_back({glm::vec2(at) * toPlane, p.size * scale * toPlane, p.roll, p.opacity});
    }
    // A bank at speed 0 under a still camera gives equal footprints, so its image is painted once
    // and reused.
    if (footprints_ != painted_ || lo != paintedLo_ || hi != paintedHi_) {
        const glm::vec2 extent = glm::max(hi - lo, glm::vec2(1e-6f));
        const int width = kCoverageWidth;
        // Keeps texels roughly square: a 16:9 view gives 128 * 9 / 16 = 72 rows. The limits cover
        // extremely flat or narrow views.
        const int height = std::clamp(int(std::lround(kCoverageWidth * extent.y / extent.x)), 1, 4 * kCoverageWidth);
        render::TextureDesc& d = coverage_->edit();
        d.width = width;
        d.height = height;
        paintCoverage(footprints_, lo, hi, width, height, d.rgba);
        painted_ = footprints_;
        paintedLo_ = lo;
        paintedHi_ = hi;
    }

    // The quad in the group's frame (the group only moves and scales).
    const glm::vec3 mid(camWorld * glm::vec4((lo + hi) * 0.5f, depth, 1));
    // Undoes the group's translation and scale, which the scene applies again; scale must not be
    // zero.
    quad_->position = (mid - center) / scale;
    quad_->rotation = render::eulerFromMatrix(glm::mat4(camRotation), render::EulerOrder::XYZ);
    quad_->scale = glm::vec3((hi - lo) / scale, 1);
    render::Node* root = group_.get();
    while (root->parent()) root = root->parent();
    // Set outside the repaint branch, so a change of light shows even when the image is reused.
    material_->color = litFacingColor(*root, camRotation, color_);
}

} // namespace game
