#pragma once
// A 3D view: owns a renderer with the program's fixed settings, holds a scene, runs the per-frame
// updates of its units, sizes its drawing buffer and hands pointer input to the scene's nodes.
//
//   SceneView view;                         // no GL work until the first frame with a size
//   auto tick = view.onUpdate([](double dt) { ... });
//   view.handleEvent(sdlEvent);             // for every SDL event while the view is shown
//   view.frame(timing, {width, height, ratio}); // once per display frame, GL context current,
//                                           // drawing into the framebuffer bound now
//
// Frame loop: "always" redraws every frame; "demand" only after invalidate(); "never" draws
// nothing new and keeps showing its last image. Per-frame updates run only with a redraw, with
// the seconds since the previous redraw: controls first, then the others in registration order.
// Frames of a "never" view do not count: after a restart the first delta is that frame's own.
// The drawing buffer is the view's size times the settings store's `renderResolution` times the
// pixel ratio (clamped to 1..2), stretched over the whole view. A view that redraws every frame
// and keeps missing the display period draws at a lower share of `renderResolution` until its
// frames fit again (see AdaptiveResolution); its performance record bounds that share.
#include "engine/core/CallbackList.hpp"
#include "engine/core/FrameTiming.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/passes/PostChain.hpp"
#include "engine/render/passes/ViewImage.hpp"
#include "engine/render/picking/PointerDispatch.hpp"
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Scene.hpp"
#include "src/view/AdaptiveResolution.hpp"
#include "src/view/CameraStack.hpp"
#include "src/view/FrameLoop.hpp"
#include "src/view/StandInStack.hpp"

#include <SDL2/SDL_events.h>
#include <glm/vec2.hpp>

#include <functional>
#include <memory>

namespace game {

struct SceneViewParams {
    FrameLoop frameloop = FrameLoop::Always;
    bool hidden = false;
    PerformanceRecord performance;
};

struct ViewSize {
    int width = 0, height = 0;  // logical pixels of the view's box
    float pixelRatio = 1;       // device pixels per logical pixel
};

enum class UpdateOrder { Controls, Normal };

class SceneView {
public:
    explicit SceneView(const SceneViewParams& params = {});
    ~SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    void setFrameloop(FrameLoop mode);
    FrameLoop frameloop() const { return frameloop_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool hidden() const { return hidden_; }

    render::Scene& scene() { return *scene_; }
    // Draws `scene` instead of the view's own scene, and picks in it, until the handle goes away
    // (the loading scene stands in while a campaign's scene loads: nothing of the campaign, its
    // lights included, shows or reaches the stand-in's meshes meanwhile). The latest one wins.
    [[nodiscard]] core::Connection standIn(std::shared_ptr<render::Scene> scene) { return standIns_.push(std::move(scene)); }
    // The camera the view draws through and picks with: the most recent default camera still set,
    // else the view's own perspective camera.
    render::Camera& camera() const { return cameras_.current(); }
    std::shared_ptr<render::Camera> cameraPtr() const { return cameras_.currentPtr(); }
    // Makes `camera` the default until the returned handle goes away.
    [[nodiscard]] core::Connection setDefaultCamera(std::shared_ptr<render::Camera> camera) {
        return cameras_.push(std::move(camera));
    }
    // Fires after the default camera changed (controls follow it).
    core::Signal<>& cameraChanged() { return cameras_.changed(); }

    [[nodiscard]] core::Connection onUpdate(std::function<void(double)> update, UpdateOrder order = UpdateOrder::Normal);
    // Asks for a redraw (moves a "demand" view).
    void invalidate() { invalidated_ = true; }

    // Every SDL event of the window; pointer events over the view also go to its nodes.
    void handleEvent(const SDL_Event& event);
    // Pointer and wheel events over the view's box (button releases only when over the box).
    core::Signal<const SDL_Event&>& surfaceEvents() { return surfaceEvents_; }
    // Every event of the window (keys, focus, pointer anywhere).
    core::Signal<const SDL_Event&>& windowEvents() { return windowEvents_; }

    // Runs the frame loop: updates and redraws as the mode says, then shows the view's image.
    void frame(double deltaSeconds, const ViewSize& size);
    // The same for a frame of the display, whose timing also lets the view adapt its scale.
    void frame(const core::FrameTiming& timing, const ViewSize& size);
    // Follows a new size of the view's box (frame() does this itself). Needs no GL context.
    void resize(const ViewSize& size);
    // The per-frame updates of one redraw, without drawing (logic tests and tools).
    void runFrameUpdates(double deltaSeconds) { runUpdates(deltaSeconds); }

    // Logical size of the view's box, and the drawing buffer in device pixels.
    glm::ivec2 size() const { return {size_.width, size_.height}; }
    glm::ivec2 bufferSize() const { return buffer_; }
    float pixelRatio() const { return pixelRatio_; }
    // The share of `renderResolution` the view draws at now (1 unless its frames ran long).
    double resolutionScale() const { return adaptive_.scale(); }
    // Null until the first frame with a size.
    render::Renderer* renderer() const { return renderer_.get(); }
    // A chain that takes over drawing (SMAA), or null to draw directly. Not owned.
    void setPostChain(render::PostChain* chain) { chain_ = chain; }
    render::PostChain* postChain() const { return chain_; }
    // How many times the scene was drawn.
    std::uint64_t redraws() const { return redraws_; }

    // Pointer position (logical pixels of the view) in normalised device coordinates.
    glm::vec2 toNdc(float x, float y) const;

private:
    void runUpdates(double dt);
    render::Scene& drawnScene() {
        render::Scene* standIn = standIns_.top();
        return standIn ? *standIn : *scene_;
    }
    void draw();
    void renderInto(int width, int height);
    void resizeBuffer();

    FrameLoop frameloop_;
    bool hidden_;
    std::shared_ptr<render::Scene> scene_;
    CameraStack cameras_;
    StandInStack standIns_;
    // Orbit controls run before every other update, each list in the order of creation.
    core::CallbackList<double> controlUpdates_, updates_;
    bool invalidated_ = true;
    double sinceRedraw_ = 0;
    std::uint64_t redraws_ = 0;
    ViewSize size_;
    glm::ivec2 buffer_{0, 0};
    float pixelRatio_ = 1;
    double resolution_ = 1;
    AdaptiveResolution adaptive_;
    std::unique_ptr<render::Renderer> renderer_;
    std::unique_ptr<render::ViewImage> image_;
    render::PostChain* chain_ = nullptr;
    core::Signal<const SDL_Event&> surfaceEvents_, windowEvents_;
    core::Connection resolutionWatch_;
    render::PointerDispatch pointer_;
};

} // namespace game
