/*
 * Lays out a random cluster of puffs, swells and turns them over time, and draws each as its own
 * transparent quad facing the camera. CloudPuffs holds the motion without touching the scene;
 * CloudVolume owns the nodes and runs follow() once at construction and then on each view update.
 * Each run refreshes the world matrices, advances the motion, orders the puffs by distance and
 * lights the whole bank with a single colour. A puff has the same index in puffs(), quads_ and
 * materials_, so sorting may only permute indices and must leave the puffs where they are.
 */
#include "src/mainmenu/scenes/CloudVolume.hpp"

#include "engine/core/Random.hpp"
#include "engine/render/Geometry.hpp"
#include "engine/render/Light.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

CloudPuffs::CloudPuffs(const CloudVolumeParams& params, std::function<double()> draw) : params_(params) {
    if (!draw) draw = [] { return core::random(); };
    puffs_.reserve(std::size_t(std::max(0, params.puffs)));
    // Each puff takes six draws: three for the offset, then phase, spin and roll. With a
    // repeatable source, adding or moving a draw changes the values that later puffs get.
    for (int i = 0; i < params.puffs; ++i) {
        CloudPuff p{};
        p.offset = glm::vec3(float(draw()) * 2 - 1, float(draw()) * 2 - 1, float(draw()) * 2 - 1) * kHalfExtents;
        // Nearer the middle, larger: full size at the centre, a quarter at the box's corners and beyond.
        const float outward = glm::length(p.offset / kHalfExtents) / std::sqrt(3.0f);
        // Halfway along one axis of the box, outward is 0.5 / 1.732 = 0.29, which gives 71% of
        // kBaseSize; the floor takes over from 0.75 outward.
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

void CloudPuffs::update(double dt, glm::vec3 center, glm::vec3 camera) {
    time_ += dt;
    const float step = float(dt) * params_.speed;
    for (CloudPuff& p : puffs_) {
        // One radian per second per unit of speed, for both the swell and the turn.
        p.phase += step;
        p.roll += step * p.spin;
        // The cosine term runs from 0 at phase 0 to 1 at phase pi, so the size stays between
        // baseSize and baseSize + kSwell.
        p.size = p.baseSize + kSwell * 0.5f * (1 - std::cos(p.phase));
        const float distance = glm::length(center + p.offset * params_.scale - camera);
        p.opacity = params_.opacity * std::clamp(distance / kFadeDistance, 0.0f, 1.0f);
    }
}

// Distances are computed once per puff rather than inside the comparison, and the stable sort
// keeps equally distant puffs in index order, so ties do not swap from frame to frame.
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
            // The light shines along the line between the two positions, so both world matrices
            // have to be fresh before they are read.
            const glm::vec3 l = glm::normalize(d->worldPosition() - d->targetWorldPosition());
            const float nl = glm::clamp(glm::dot(n, l), 0.0f, 1.0f);
            const glm::vec3 e = nl * d->color * d->intensity;
            const glm::vec3 h = glm::normalize(l + v);
            const float nv = glm::clamp(glm::dot(n, v), 0.0f, 1.0f);
            const float nh = glm::clamp(glm::dot(n, h), 0.0f, 1.0f);
            const float vh = glm::clamp(glm::dot(v, h), 0.0f, 1.0f);
            const float dTerm = a2 / (kPi * std::pow(nh * nh * (a2 - 1) + 1, 2.0f));
            // With a2 and nv both at 1 this is 0.5 / (nl + 1), which is 0.25 for a light that
            // meets the surface head-on.
            const float vis = 0.5f / std::max(nl * std::sqrt(a2 + (1 - a2) * nv * nv) + nv * std::sqrt(a2 + (1 - a2) * nl * nl), 1e-6f);
            const float sg = std::exp2((-5.55473f * vh - 6.98316f) * vh);
            const glm::vec3 fresnel = f0 * (1 - sg) + glm::vec3(sg);
            specular += e * fresnel * vis * dTerm;
            diffuse += e * base / kPi;
        } else if (auto* hl = dynamic_cast<render::HemisphereLight*>(&node)) {
            hl->updateWorldFromRoot();
            // The light's up direction is its position seen from the world origin, so moving it
            // along that ray changes nothing.
            const glm::vec3 up = glm::normalize(hl->worldPosition());
            const float w = 0.5f * glm::dot(n, up) + 0.5f;
            diffuse += glm::mix(hl->groundColor, hl->color, w) * hl->intensity * base / kPi;
        }
    });
    return diffuse + specular;
}

std::shared_ptr<render::Texture> makePuffTexture(int size) {
    render::TextureDesc d;
    d.width = d.height = size;
    d.rgba.resize(std::size_t(size) * std::size_t(size) * 4);
    const float half = float(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at texel centres: with size 128 the first is at (0.5 - 64) / 64 = -0.992 and
            // the last at 0.992.
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx);
            // A slightly lumpy rim, so overlapping puffs do not read as discs.
            const float rim = 1 - 0.12f * (0.5f + 0.5f * std::sin(angle * 5 + 1.3f)) * (0.5f + 0.5f * std::cos(angle * 3));
            const float t = std::clamp(r / rim, 0.0f, 1.0f);
            const float a = std::pow(1 - t * t, 2.0f);  // soft to the edge, zero at it
            std::uint8_t* px = &d.rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = std::uint8_t(std::lround(a * 255));
        }
    d.srgb = true;
    d.wrapS = d.wrapT = render::Wrap::ClampToEdge;
    return std::make_shared<render::Texture>(std::move(d));
}

CloudVolume::CloudVolume(RenderCanvas& view, render::Node& parent, const CloudVolumeParams& params,
                         std::function<double()> draw)
    : view_(view), motion_(params, std::move(draw)), group_(std::make_shared<render::Node>()) {
    group_->name = "cloud";
    group_->position = params.position;
    group_->scale = glm::vec3(params.scale);
    parent.add(group_);
    auto puffImage = makePuffTexture();
    auto quad = render::makePlane(1, 1);
    color_ = params.color;
    for (std::size_t i = 0; i < motion_.puffs().size(); ++i) {
        // Texture and plane are shared, but opacity differs from puff to puff, so each needs its
        // own material.
        auto m = std::make_shared<render::BasicMaterial>();
        m->map = puffImage;
        m->transparent = true;
        m->depthWrite = false;
        m->side = render::Side::Double;
        auto mesh = std::make_shared<render::Mesh>(quad, m);
        mesh->name = "cloud puff";
        mesh->frustumCulled = false;
        group_->add(mesh);
        quads_.push_back(mesh);
        materials_.push_back(m);
    }
    // Places and lights the quads before the first view update, with no time passing.
    follow(0);
    update_ = view_.onUpdate([this](double dt) { follow(dt); });
}

CloudVolume::~CloudVolume() { group_->removeFromParent(); }

void CloudVolume::follow(double dt) {
    render::Camera& cam = view_.camera();
    cam.updateWorldFromRoot();
    const glm::mat4 camWorld = cam.worldMatrix();
    const glm::vec3 eye(camWorld[3]);
    group_->updateWorldFromRoot();
    const glm::vec3 center = group_->worldPosition();
    motion_.update(dt, center, eye);
    // Facing the camera: each quad takes the camera's orientation (its parents only translate and
    // scale), then turns about the view direction by its roll.
    const glm::mat4 camRotation(glm::mat3(glm::normalize(glm::vec3(camWorld[0])), glm::normalize(glm::vec3(camWorld[1])),
                                          glm::normalize(glm::vec3(camWorld[2]))));
    const auto order = motion_.backToFront(center, eye);
    // Lights may sit anywhere in the tree, so the search starts from its top rather than from this
    // group.
    render::Node* root = group_.get();
    while (root->parent()) root = root->parent();
    const glm::vec3 lit = litFacingColor(*root, glm::mat3(camRotation), color_);
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const std::size_t i = order[rank];
        const CloudPuff& p = motion_.puffs()[i];
        auto& q = *quads_[i];
        q.position = p.offset;
        q.scale = glm::vec3(p.size, p.size, 1);
        // The roll multiplies on the right, so it turns the quad about its own z axis, which
        // camRotation has lined up with the view direction.
        q.rotation = render::eulerFromMatrix(glm::rotate(camRotation, p.roll, glm::vec3(0, 0, 1)), render::EulerOrder::XYZ);
        // Rank 0 is the farthest puff, so nearer ones get higher numbers and blend over it.
        q.renderOrder = int(rank);
        materials_[i]->opacity = p.opacity;
        materials_[i]->color = lit;
    }
}

} // namespace game
