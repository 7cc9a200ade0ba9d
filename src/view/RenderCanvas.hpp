#pragma once
// A 3D view: owns a renderer with the program's fixed settings, holds a scene, runs the per-frame
// updates of its units and delivers pointer events to the scene's nodes.
//
//   RenderCanvas view;                      // no GL work until the first frame with a size
//   auto tick = view.onUpdate([](double dt) { ... });
//   view.handleEvent(sdlEvent);             // for every SDL event while the view is shown
//   view.frame(dt, {width, height, ratio}); // once per display frame, GL context current,
//                                           // drawing into the framebuffer bound now
//
// Frame loop: "always" redraws every frame; "demand" only after invalidate(); "never" draws
// nothing new and keeps showing its last image. Per-frame updates run only with a redraw, with
// the seconds since the previous redraw: controls first, then the others in registration order.
// Frames of a "never" view do not count: after a restart the first delta is that frame's own.
// The drawing buffer is the view's size times the settings store's `renderResolution` times the
// pixel ratio (clamped to 1..2), stretched over the whole view.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Lifetime.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/passes/PostChain.hpp"
#include "engine/render/passes/ViewImage.hpp"
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Scene.hpp"
#include "src/view/FrameLoop.hpp"

#include <SDL2/SDL_events.h>
#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <string_view>

namespace game {

struct RenderCanvasParams {
    FrameLoop frameloop = FrameLoop::Always;
    bool hidden = false;
};

struct ViewSize {
    int width = 0, height = 0;  // logical pixels of the view's box
    float pixelRatio = 1;       // device pixels per logical pixel
};

enum class UpdateOrder { Controls, Normal };

class RenderCanvas {
public:
    explicit RenderCanvas(const RenderCanvasParams& params = {});
    ~RenderCanvas();
    RenderCanvas(const RenderCanvas&) = delete;
    RenderCanvas& operator=(const RenderCanvas&) = delete;

    void setFrameloop(FrameLoop mode);
    FrameLoop frameloop() const { return frameloop_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool hidden() const { return hidden_; }

    render::Scene& scene() { return *scene_; }
    // Draws `scene` instead of the view's own scene, and picks in it, until the handle goes away
    // (the loading scene stands in while a campaign's scene loads: nothing of the campaign, its
    // lights included, shows or reaches the stand-in's meshes meanwhile). The latest one wins.
    [[nodiscard]] core::Connection standIn(std::shared_ptr<render::Scene> scene);
    // The camera the view draws through and picks with: the most recent default camera still set,
    // else the view's own perspective camera.
    render::Camera& camera() const;
    std::shared_ptr<render::Camera> cameraPtr() const;
    // Makes `camera` the default until the returned handle goes away.
    [[nodiscard]] core::Connection setDefaultCamera(std::shared_ptr<render::Camera> camera);
    // Fires after the default camera changed (controls follow it).
    core::Signal<>& cameraChanged() { return cameraChanged_; }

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
    // Follows a new size of the view's box (frame() does this itself). Needs no GL context.
    void resize(const ViewSize& size);
    // The per-frame updates of one redraw, without drawing (logic tests and tools).
    void runFrameUpdates(double deltaSeconds) { runUpdates(deltaSeconds); }

    // Logical size of the view's box, and the drawing buffer in device pixels.
    glm::ivec2 size() const { return {size_.width, size_.height}; }
    glm::ivec2 bufferSize() const { return buffer_; }
    float pixelRatio() const { return pixelRatio_; }
    // Null until the first frame with a size.
    render::Renderer* renderer() const { return renderer_.get(); }
    // A chain that takes over drawing (SMAA), or null to draw directly. Not owned.
    void setPostChain(render::PostChain* chain) { chain_ = chain; }
    render::PostChain* postChain() const { return chain_; }
    // How many times the scene was drawn.
    std::uint64_t redraws() const { return redraws_; }

    // The drawing-buffer size for a view of `size` at `resolution` (exposed for tests).
    static glm::ivec2 bufferSizeFor(const ViewSize& size, double resolution);
    // Pointer position (logical pixels of the view) in normalised device coordinates.
    glm::vec2 toNdc(float x, float y) const;

private:
    struct CameraEntry {
        std::uint64_t id;
        std::shared_ptr<render::Camera> camera;
    };
    void runUpdates(double dt);
    render::Scene& drawnScene() { return standIns_.empty() ? *scene_ : *standIns_.back().second; }
    void draw();
    void renderInto(int width, int height);
    void resizeBuffer();
    void deliverPointer(const SDL_Event& event);

    FrameLoop frameloop_;
    bool hidden_;
    std::shared_ptr<render::Scene> scene_;
    std::shared_ptr<render::PerspectiveCamera> ownCamera_;
    std::vector<CameraEntry> cameras_;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<render::Scene>>> standIns_;
    // Orbit controls run before every other update, each list in the order of creation.
    core::CallbackList<double> controlUpdates_, updates_;
    std::uint64_t nextId_ = 1;
    bool invalidated_ = true;
    double sinceRedraw_ = 0;
    std::uint64_t redraws_ = 0;
    ViewSize size_;
    glm::ivec2 buffer_{0, 0};
    float pixelRatio_ = 1;
    double resolution_ = 1;
    std::unique_ptr<render::Renderer> renderer_;
    std::unique_ptr<render::ViewImage> image_;
    render::PostChain* chain_ = nullptr;
    core::Signal<> cameraChanged_;
    core::Signal<const SDL_Event&> surfaceEvents_, windowEvents_;
    core::Connection resolutionWatch_;
    std::vector<std::weak_ptr<render::Node>> pressed_;
    core::Lifetime lifetime_;  // for camera handles that outlive the view
};

} // namespace game
