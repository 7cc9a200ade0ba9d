#include "src/view/SceneView.hpp"

#include "engine/platform/KeyModifiers.hpp"
#include "engine/render/passes/FramebufferScope.hpp"
#include "engine/render/passes/ViewImage.hpp"
#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace game {

namespace {
// Samples of a view's own buffer: the window is not multisampled, so a view without a post chain
// smooths its edges here.
constexpr int kSamples = 4;

// The perspective camera a view draws through until a scene sets its own.
std::shared_ptr<render::Camera> defaultCamera() {
    auto camera = std::make_shared<render::PerspectiveCamera>(render::PerspectiveCameraDesc{75, 1, 0.1f, 1000});
    camera->position = {0, 0, 5};
    camera->lookAt({0, 0, 0});
    return camera;
}

glm::ivec2 bufferSizeFor(const ViewSize& size, double resolution) {
    const double ratio = std::clamp(double(size.pixelRatio), 1.0, 2.0);
    return {std::max(1, int(std::floor(size.width * resolution * ratio))),
            std::max(1, int(std::floor(size.height * resolution * ratio)))};
}

// Read once: the variable is for measurements at a fixed scale, set before the program starts.
bool adaptationAllowed() {
    static const bool allowed = adaptiveResolutionAllowed(std::getenv("VELLORIAN_ADAPTIVE_RESOLUTION"));
    return allowed;
}

} // namespace

SceneView::SceneView(const SceneViewParams& params)
    : frameloop_(params.frameloop), hidden_(params.hidden), scene_(std::make_shared<render::Scene>()),
      cameras_(defaultCamera()), standIns_([this] { invalidated_ = true; }),
      adaptive_(params.performance, adaptationAllowed()) {
    auto& settings = state::stores().settings;
    resolution_ = settings->renderResolution;
    resolutionWatch_ = state::watch({&settings}, [&settings] { return settings->renderResolution; }, [this, &settings] {
        resolution_ = settings->renderResolution;
        resizeBuffer();
        invalidate();
    });
}

SceneView::~SceneView() = default;

void SceneView::setFrameloop(FrameLoop mode) {
    if (mode != frameloop_ && mode != FrameLoop::Never) invalidated_ = true;
    frameloop_ = mode;
}

core::Connection SceneView::onUpdate(std::function<void(double)> update, UpdateOrder order) {
    return (order == UpdateOrder::Controls ? controlUpdates_ : updates_).add(std::move(update));
}

void SceneView::runUpdates(double dt) {
    controlUpdates_.call(dt);
    updates_.call(dt);
}

glm::vec2 SceneView::toNdc(float x, float y) const {
    const float w = float(std::max(1, size_.width)), h = float(std::max(1, size_.height));
    return {2 * x / w - 1, 1 - 2 * y / h};
}

void SceneView::resizeBuffer() {
    if (size_.width <= 0 || size_.height <= 0) return;
    buffer_ = bufferSizeFor(size_, resolution_ * adaptive_.scale());
    if (image_) image_->resize(buffer_.x, buffer_.y);
    if (chain_) chain_->setSize(buffer_.x, buffer_.y);
}

void SceneView::resize(const ViewSize& size) {
    size_ = size;
    pixelRatio_ = std::clamp(size.pixelRatio, 1.0f, 2.0f);
    resizeBuffer();
    invalidated_ = true;
}

void SceneView::frame(double dt, const ViewSize& size) {
    // A stopped view lets time pass without it: the first redraw after a restart gets the time
    // since the restart, never the backlog of the frames it did not run (the game clock would
    // jump by all of it).
    if (frameloop_ == FrameLoop::Never) sinceRedraw_ = 0;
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

void SceneView::frame(const core::FrameTiming& timing, const ViewSize& size) {
    // Only a view that redraws every frame answers for the frame's time; a stopped or
    // on-demand one judges afresh once it runs again.
    if (hidden_ || frameloop_ != FrameLoop::Always) {
        adaptive_.rest();
    } else if (adaptive_.frame(timing)) {
        spdlog::info("Drawing at {:g} of the resolution to keep up with the display", adaptive_.scale());
        resizeBuffer();
        invalidated_ = true;
    }
    frame(timing.deltaSeconds, size);
}

void SceneView::draw() {
    // A chain multisamples its own scene buffer; a plain view is drawn multisampled and resolved.
    image_->redraw(buffer_.x, buffer_.y, chain_ != nullptr, [this](int w, int h) { renderInto(w, h); });
}

void SceneView::renderInto(int width, int height) {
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

void SceneView::handleEvent(const SDL_Event& e) {
    platform::noteKeyModifiers(e);
    windowEvents_.emit(e);
    if (hidden_) return;
    render::PointerInput input;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        input.pixel = {float(e.button.x), float(e.button.y)};
        input.button = e.button.button;
        input.phase = e.type == SDL_MOUSEBUTTONDOWN ? render::PointerPhase::Press : render::PointerPhase::Release;
        break;
    case SDL_MOUSEMOTION:
        input.pixel = {float(e.motion.x), float(e.motion.y)};
        input.phase = render::PointerPhase::Move;
        break;
    case SDL_MOUSEWHEEL:
        surfaceEvents_.emit(e);
        return;
    default:
        return;
    }
    const glm::vec2 p = input.pixel;
    if (p.x < 0 || p.y < 0 || p.x >= float(size_.width) || p.y >= float(size_.height)) return;
    surfaceEvents_.emit(e);
    input.ndc = toNdc(p.x, p.y);
    pointer_.dispatch(input, drawnScene(), camera());
}

} // namespace game
