/*
 * Puts the menu backdrop into the view's scene and then changes it a little each frame. The
 * constructor adds the wall and the title at once, while the cliff waits: each load still pending
 * gets a callback to buildCliff, which does nothing until the model and its maps have settled.
 * buildChain makes the post chain and runs again when the SMAA setting changes; frame advances
 * that chain's grain and runs the two easings. The destructor takes the nodes and the chain out of
 * the view again, so the view must outlive the scene.
 */
#include "src/menu/backdrop/MainMenuScene.hpp"

#include "engine/render/passes/SmaaPass.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Geometry.hpp"
#include "src/models/ModelAssets.hpp"
#include "src/models/fonts/Fonts.hpp"
#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

#include <numbers>

namespace game {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Merges the mesh's primitives into one geometry, so that a single node and material can draw
// them. Indices count from the start of their own primitive and are shifted by the vertices
// already stored: after a primitive of 100 vertices, index 3 of the next one becomes 103.
std::shared_ptr<render::Geometry> toGeometry(const assets::Mesh& mesh) {
    auto g = std::make_shared<render::Geometry>();
    for (const assets::Primitive& p : mesh.primitives) {
        const auto base = std::uint32_t(g->positions.size());
        for (std::size_t v = 0; v < p.vertexCount(); ++v) {
            g->positions.emplace_back(p.positions[v * 3], p.positions[v * 3 + 1], p.positions[v * 3 + 2]);
            if (!p.normals.empty()) g->normals.emplace_back(p.normals[v * 3], p.normals[v * 3 + 1], p.normals[v * 3 + 2]);
            if (!p.texcoords.empty()) g->uvs.emplace_back(p.texcoords[v * 2], p.texcoords[v * 2 + 1]);
        }
        for (std::uint32_t i : p.indices) g->indices.push_back(base + i);
    }
    // Normals and texture coordinates are added only for primitives that have them, so a count
    // that differs from the positions means some were missing and the arrays no longer line up.
    // Normals can be computed from the triangles; texture coordinates cannot, so they are dropped
    // as a whole.
    if (g->normals.size() != g->positions.size()) g->computeNormals();
    if (g->uvs.size() != g->positions.size()) g->uvs.clear();
    return g;
}

} // namespace

// Each call closes 0.1 % of the gap that is left, so the scale would never quite reach 1, and the
// limit at 0.97 is what ends the easing. From 0.94 the gap has to halve from 0.06 to 0.03, which
// takes about 693 calls.
bool MainMenuScene::swellTitle(glm::vec3& scale) {
    if (scale.x >= 0.97f) return false;
    scale += (glm::vec3(1.0f) - scale) * 0.001f;
    return true;
}

// Works like the title's swell: from a height of 8 the gap to 9 shrinks from 1 to 0.96, about 408
// calls, and then the easing ends. A camera already at 8.04 or above is left where it is.
bool MainMenuScene::riseCamera(glm::vec3& position) {
    if (position.y >= 8.04f) return false;
    position.y += (9 - position.y) * 0.0001f;
    return true;
}

bool MainMenuScene::assetsSettled(assets::AssetLoader& loader) {
    // Any state but Pending counts as settled, a failed load included, so a missing file does not
    // hold the answer back.
    const auto pending = [](const auto& handle) { return handle->state() == assets::LoadState::Pending; };
    return !pending(loader.model(kCliffModel)) && !pending(loader.texture(kCliffColor)) &&
           !pending(loader.texture(kCliffNormal)) && !pending(loader.texture(kCliffAo)) &&
           MainMenuEnvironment::assetsSettled(loader);
}

MainMenuScene::MainMenuScene(SceneView& view, assets::AssetLoader& loader, float worldDetail)
    : view_(view),
      camera_(view, RTSCameraParams{.position = kCameraPosition, .rotation = glm::vec3(0.0f), .zoom = kCameraZoom}),
      environment_(view, loader, [worldDetail] {
          // The environment builds its world from these parameters during its own construction, so
          // the detail has to be set before they are passed on; the other defaults stay.
          auto world = MainMenuEnvironment::distantWorld();
          world.detail = worldDetail;
          return world;
      }()) {
    auto wallMaterial = std::make_shared<render::StandardMaterial>();
    wallMaterial->color = render::hexColor(0xf7c972);
    wallMaterial->emissive = render::hexColor(0x8e001c);
    wallMaterial->emissiveIntensity = 1;
    wallMaterial->roughness = 1;
    wallMaterial->metalness = 0;
    wall_ = std::make_shared<render::Mesh>(render::makePlane(1024, 1024), wallMaterial);
    wall_->name = "backdrop wall";
    wall_->position = {0, 0, -1024};
    view_.scene().add(wall_);

    // The group carries the swell; the text, white at 4 % opacity, is a ghost over the warm wall.
    title_ = std::make_shared<render::Node>();
    title_->name = "title";
    title_->scale = glm::vec3(kTitleScale);
    // Without a font the title node is still made and added, only empty, so frame and the
    // destructor can use it with no check.
    if (auto font = assetFont(loader.source(), kTitleFont)) {
        titleText_ = std::make_shared<render::Text>(std::move(font), kTitle, kTitleFontSize);
        titleText_->name = "title text";
        titleText_->position = kTitlePosition;
        titleText_->textMaterial().color = render::hexColor(0xffffff);
        titleText_->textMaterial().opacity = kTitleOpacity;
        title_->add(titleText_);
    }
    view_.scene().add(title_);

    model_ = loader.model(kCliffModel);
    color_ = loader.texture(kCliffColor);
    normal_ = loader.texture(kCliffNormal);
    ao_ = loader.texture(kCliffAo);
    // Loads that have already settled get no watch. Each of the others tries to build the cliff
    // when it settles, and tries that come too early do nothing.
    for (const auto* handle : {&color_, &normal_, &ao_})
        if ((*handle)->state() == assets::LoadState::Pending)
            settled_.push_back((*handle)->whenSettled([this] { buildCliff(); }));
    if (model_->state() == assets::LoadState::Pending) settled_.push_back(model_->whenSettled([this] { buildCliff(); }));
    // Needed for the case where everything was loaded before this scene was made, since then no
    // watch exists to build the cliff.
    buildCliff();

    // After the camera's own watch, so the combined chain is the one the view draws through.
    auto& settings = state::stores().settings;
    smaaWatch_ = state::watch({&settings}, [&settings] { return settings->smaa; }, [this] { buildChain(); });
    buildChain();
    // Connected last, because frame uses grade_ without a check and buildChain is what sets it.
    update_ = view_.onUpdate([this](double dt) { frame(dt); });
}

// Makes a whole new chain rather than changing the passes of the old one. The view holds only a
// plain pointer, so the old chain is taken out of it before the assignment to chain_ destroys that
// chain.
void MainMenuScene::buildChain() {
    if (chain_ && view_.postChain() == chain_.get()) view_.setPostChain(nullptr);
    // One sample: the soft backdrop needs no multisampling, and SMAA smooths the cliff's edge when on.
    chain_ = std::make_unique<render::PostChain>(render::PostChainDesc{.samples = 0});
    if (state::stores().settings->smaa) chain_->add(std::make_unique<render::SmaaPass>());
    auto grade = std::make_unique<render::ContrastNoisePass>(
        render::ContrastNoiseDesc{.brightness = 0, .contrast = kContrast, .noiseOpacity = kNoiseOpacity});
    // Taken before the move, which leaves `grade` empty. The chain owns the pass, so this pointer
    // is good only as long as the chain and is set anew with each rebuild.
    grade_ = grade.get();
    chain_->add(std::move(grade));
    view_.setPostChain(chain_.get());
    view_.invalidate();
}

MainMenuScene::~MainMenuScene() {
    // The chain is destroyed with the members after this body, so the view must let go of it
    // first; a chain that someone else has set since then stays.
    if (view_.postChain() == chain_.get()) view_.setPostChain(nullptr);
    wall_->removeFromParent();
    title_->removeFromParent();
    if (cliff_) cliff_->removeFromParent();
}

bool MainMenuScene::cliffSettled() const {
    for (const auto* h : {&color_, &normal_, &ao_})
        if ((*h)->state() == assets::LoadState::Pending) return false;
    return model_->state() != assets::LoadState::Pending;
}

// The cliff's part asks only whether its loads have settled: if its model failed there is no
// cliff, yet that does not keep this false.
bool MainMenuScene::ready() const { return cliffSettled() && environment_.ready(); }

// Reached from the constructor and from each load's watch, so the first check keeps a second cliff
// from being added. Without the model nothing is built; a map that failed only leaves its slot in
// the material empty.
void MainMenuScene::buildCliff() {
    if (cliff_) return;
    if (!cliffSettled() || !model_->ready()) return;
    const assets::Mesh* mesh = model_->value()->meshOf(kCliffNode);
    if (!mesh) {
        spdlog::error("Asset not found: {} in {}", kCliffNode, kCliffModel);
        return;
    }
    auto m = std::make_shared<render::StandardMaterial>();
    // The maps draw straight from the loader's decoded images: a copy of the 8192 x 8192 colour
    // map alone is 256 MiB written on the game thread, a freeze as the backdrop appears.
    const TextureSampling clamped{.flipY = false};
    // Only the colour map is read as sRGB. The normal and occlusion maps hold plain numbers, which
    // the sRGB curve would distort.
    if (color_->ready()) m->map = textureFor(*color_->value(), {.srgb = true, .flipY = false, .magFilter = render::Filter::Nearest});
    if (normal_->ready()) m->normalMap = textureFor(*normal_->value(), clamped);
    if (ao_->ready()) m->aoMap = textureFor(*ao_->value(), clamped);
    m->normalScale = {0.4f, 0.4f};
    m->aoMapIntensity = 1;
    m->metalness = 0.1f;
    m->roughness = 0.84f;
    cliff_ = std::make_shared<render::Mesh>(toGeometry(*mesh), m);
    cliff_->name = "cliff";
    // About -82 degrees around x, some 8 short of a quarter turn, and 45 degrees around z.
    cliff_->rotation = {-kPi / 2.2f, 0, kPi / 4};
    cliff_->scale = glm::vec3(60);
    cliff_->receiveShadow = true;
    cliff_->castShadow = false;
    view_.scene().add(cliff_);
    view_.invalidate();
}

// Only the grain uses the elapsed time. Each easing's flag stays false once its limit is reached,
// so a camera later moved below 8.04 is not raised again.
void MainMenuScene::frame(double dt) {
    grade_->advance(dt);
    if (swelling_) {
        glm::vec3 s = title_->scale;
        swelling_ = swellTitle(s);
        title_->scale = s;
    }
    if (rising_) {
        render::Camera& cam = view_.camera();
        rising_ = riseCamera(cam.position);
    }
}

} // namespace game
