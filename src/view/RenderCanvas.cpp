#include "src/view/RenderCanvas.hpp"

#include "engine/platform/KeyModifiers.hpp"
#include "engine/render/passes/FramebufferScope.hpp"
#include "engine/render/passes/ViewImage.hpp"
#include "engine/render/picking/PointerEvent.hpp"
#include "engine/render/picking/Raycaster.hpp"
#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// Samples of a view's own buffer: the window is not multisampled, so a view without a post chain
// smooths its edges here.
constexpr int kSamples = 4;
} // namespace

FrameLoop parseFrameLoop(std::string_view text) {
    if (text == "always") return FrameLoop::Always;
    if (text == "demand") return FrameLoop::Demand;
    if (text == "never") return FrameLoop::Never;
    spdlog::error("Unknown frame loop mode: {}", text);
    return FrameLoop::Always;
}

RenderCanvas::RenderCanvas(const RenderCanvasParams& params)
    : frameloop_(params.frameloop), hidden_(params.hidden), scene_(std::make_shared<render::Scene>()),
      ownCamera_(std::make_shared<render::PerspectiveCamera>(render::PerspectiveCameraDesc{75, 1, 0.1f, 1000})) {
    ownCamera_->position = {0, 0, 5};
    ownCamera_->lookAt({0, 0, 0});
    auto& settings = state::stores().settings;
    resolution_ = settings->renderResolution;
    resolutionWatch_ = state::watch({&settings}, [&settings] { return settings->renderResolution; }, [this, &settings] {
        resolution_ = settings->renderResolution;
        resizeBuffer();
        invalidate();
    });
}

RenderCanvas::~RenderCanvas() = default;

void RenderCanvas::setFrameloop(FrameLoop mode) {
    if (mode != frameloop_ && mode != FrameLoop::Never) invalidated_ = true;
    frameloop_ = mode;
}

render::Camera& RenderCanvas::camera() const { return *cameraPtr(); }

std::shared_ptr<render::Camera> RenderCanvas::cameraPtr() const {
    if (!cameras_.empty()) return cameras_.back().camera;
    return ownCamera_;
}

core::Connection RenderCanvas::setDefaultCamera(std::shared_ptr<render::Camera> camera) {
    const std::uint64_t id = nextId_++;
    cameras_.push_back({id, std::move(camera)});
    cameraChanged_.emit();
    return core::Connection([this, alive = lifetime_.watch(), id] {
        if (!alive.alive()) return;
        const bool wasCurrent = !cameras_.empty() && cameras_.back().id == id;
        std::erase_if(cameras_, [id](const CameraEntry& e) { return e.id == id; });
        if (wasCurrent) cameraChanged_.emit();
    });
}

core::Connection RenderCanvas::standIn(std::shared_ptr<render::Scene> scene) {
    const std::uint64_t id = nextId_++;
    standIns_.emplace_back(id, std::move(scene));
    invalidated_ = true;
    return core::Connection([this, alive = lifetime_.watch(), id] {
        if (!alive.alive()) return;
        std::erase_if(standIns_, [id](const auto& e) { return e.first == id; });
        invalidated_ = true;
    });
}

core::Connection RenderCanvas::onUpdate(std::function<void(double)> update, UpdateOrder order) {
    return (order == UpdateOrder::Controls ? controlUpdates_ : updates_).add(std::move(update));
}

void RenderCanvas::runUpdates(double dt) {
    controlUpdates_.call(dt);
    updates_.call(dt);
}

glm::ivec2 RenderCanvas::bufferSizeFor(const ViewSize& size, double resolution) {
    const double ratio = std::clamp(double(size.pixelRatio), 1.0, 2.0);
    return {std::max(1, int(std::floor(size.width * resolution * ratio))),
            std::max(1, int(std::floor(size.height * resolution * ratio)))};
}

glm::vec2 RenderCanvas::toNdc(float x, float y) const {
    const float w = float(std::max(1, size_.width)), h = float(std::max(1, size_.height));
    return {2 * x / w - 1, 1 - 2 * y / h};
}

void RenderCanvas::resizeBuffer() {
    if (size_.width <= 0 || size_.height <= 0) return;
    buffer_ = bufferSizeFor(size_, resolution_);
    if (image_) image_->resize(buffer_.x, buffer_.y);
    if (chain_) chain_->setSize(buffer_.x, buffer_.y);
}

void RenderCanvas::resize(const ViewSize& size) {
    size_ = size;
    pixelRatio_ = std::clamp(size.pixelRatio, 1.0f, 2.0f);
    resizeBuffer();
    invalidated_ = true;
}

void RenderCanvas::frame(double dt, const ViewSize& size) {
    // A stopped view lets time pass without it: the first redraw after a restart gets the time
    // since the restart, never the backlog of the frames it did not run (the game clock would
    // jump by all of it).
    if (frameloop_ == FrameLoopMode::Never) sinceRedraw_ = 0;
    else sinceRedraw_ += dt;
    if (size.width <= 0 || size.height <= 0) return;
    const render::FramebufferScope screen;
    if (!renderer_) {
        renderer_ = std::make_unique<render::Renderer>(render::RendererDesc{});
        image_ = std::make_unique<render::ViewImage>(kSamples);
    }
    if (size.width != size_.width || size.height != size_.height || size.pixelRatio != size_.pixelRatio ||
        buffer_.x <= 0)
        resize(size);
    // The window's own drawable size (its real pixel ratio, which the buffer's scale clamps to 1..2).
    const float deviceRatio = size.pixelRatio > 0 ? size.pixelRatio : 1.0f;
    const glm::ivec2 drawable(int(std::floor(size.width * deviceRatio)), int(std::floor(size.height * deviceRatio)));
    // Straight onto the screen only where that gives the same picture: a chain smooths edges
    // itself, else only a multisampled screen does. The game's window is not multisampled (its
    // interface and clears need no samples), so a plain view resolves its own samples.
    const bool screenSmooths = chain_ || render::boundFramebufferSamples() > 0;
    if (!hidden_ && frameloop_ == FrameLoop::Always && buffer_ == drawable && screenSmooths) {
        // Redrawn every frame at full size: straight onto the screen, with no image kept in between
        // (a view that stops redrawing draws its kept image once more, from the same state).
        invalidated_ = false;
        runUpdates(sinceRedraw_);
        sinceRedraw_ = 0;
        screen.rebind(drawable.x, drawable.y);
        renderInto(drawable.x, drawable.y);
        ++redraws_;
        image_->forget();
        return;
    }
    const bool redraw = !hidden_ && (frameloop_ == FrameLoop::Always ||
                                     (frameloop_ == FrameLoop::Demand && invalidated_));
    if (redraw) {
        invalidated_ = false;
        runUpdates(sinceRedraw_);
        sinceRedraw_ = 0;
        draw();
        ++redraws_;
    } else if (!hidden_ && !image_->kept()) {
        // Nothing kept yet (or it was drawn straight to the screen): draw the scene as it stands,
        // without running the updates, which only a redraw does.
        draw();
    }
    screen.rebind(drawable.x, drawable.y);
    if (!hidden_ && image_->kept()) {
        image_->present();
        render::profileEnd(renderer_->settings().profile, render::FramePass::Blit);
    }
}

void RenderCanvas::draw() {
    // A chain multisamples its own scene buffer; a plain view is drawn multisampled and resolved.
    image_->redraw(buffer_.x, buffer_.y, chain_ != nullptr, [this](int w, int h) { renderInto(w, h); });
}

void RenderCanvas::renderInto(int width, int height) {
    render::Camera& cam = camera();
    if (auto* persp = dynamic_cast<render::PerspectiveCamera*>(&cam)) {
        persp->aspect = float(size_.width) / float(std::max(1, size_.height));
        persp->updateProjectionMatrix();
    }
    if (chain_) {
        chain_->setSize(width, height);
        chain_->render(*renderer_, drawnScene(), cam);
    } else {
        renderer_->render(drawnScene(), cam, width, height);
    }
}

void RenderCanvas::handleEvent(const SDL_Event& e) {
    platform::noteKeyModifiers(e);
    windowEvents_.emit(e);
    if (hidden_) return;
    float x = 0, y = 0;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        x = float(e.button.x);
        y = float(e.button.y);
        break;
    case SDL_MOUSEMOTION:
        x = float(e.motion.x);
        y = float(e.motion.y);
        break;
    case SDL_MOUSEWHEEL:
        surfaceEvents_.emit(e);
        return;
    default:
        return;
    }
    if (x < 0 || y < 0 || x >= float(size_.width) || y >= float(size_.height)) return;
    surfaceEvents_.emit(e);
    deliverPointer(e);
}

void RenderCanvas::deliverPointer(const SDL_Event& e) {
    const bool motion = e.type == SDL_MOUSEMOTION;
    const float x = float(motion ? e.motion.x : e.button.x), y = float(motion ? e.motion.y : e.button.y);
    render::Raycaster caster;
    render::Scene& scene = drawnScene();
    scene.updateMatrixWorld();
    render::Camera& cam = camera();
    if (!cam.parent()) cam.updateMatrixWorld();
    caster.setFromCamera(toNdc(x, y), cam);
    const auto hits = caster.intersect(scene);
    render::PointerEvent ev;
    ev.pixel = {x, y};
    ev.ndc = toNdc(x, y);
    ev.button = motion ? 0 : e.button.button;
    std::vector<std::weak_ptr<render::Node>> hitNodes;
    enum class Phase { Move, Down, Up, Click };
    // Each node hears an event once, at its nearest hit; parents hear it after their children.
    auto deliver = [&](Phase phase) {
        std::vector<const render::Node*> handled;
        ev.stopped = false;
        for (const auto& hit : hits) {
            ev.point = hit.point;
            ev.distance = hit.distance;
            ev.object = hit.mesh;
            for (render::Node* n = hit.mesh; n && !ev.stopped; n = n->parent()) {
                if (!n->pointer.any() || std::find(handled.begin(), handled.end(), n) != handled.end()) continue;
                handled.push_back(n);
                if (phase == Phase::Down) hitNodes.push_back(n->weak_from_this());
                ev.currentTarget = n;
                auto& h = n->pointer;
                switch (phase) {
                case Phase::Move: if (h.onPointerMove) h.onPointerMove(ev); break;
                case Phase::Down: if (h.onPointerDown) h.onPointerDown(ev); break;
                case Phase::Up: if (h.onPointerUp) h.onPointerUp(ev); break;
                case Phase::Click: {
                    // A click is a release over a node that the press also found.
                    const bool pressedHere = std::any_of(pressed_.begin(), pressed_.end(),
                                                         [n](const auto& w) { return w.lock().get() == n; });
                    if (pressedHere && h.onClick) h.onClick(ev);
                    break;
                }
                }
            }
            if (ev.stopped) break;
        }
    };
    if (motion) deliver(Phase::Move);
    else if (e.type == SDL_MOUSEBUTTONDOWN) deliver(Phase::Down);
    else {
        deliver(Phase::Up);
        deliver(Phase::Click);
    }
    if (e.type == SDL_MOUSEBUTTONDOWN) pressed_ = std::move(hitNodes);
    else if (e.type == SDL_MOUSEBUTTONUP) pressed_.clear();
}

} // namespace game
