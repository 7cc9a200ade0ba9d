#pragma once
// The picture a view keeps between its redraws. A redraw goes into an off-screen buffer of the
// view's own (multisampled, or plain when the view's post chain smooths edges itself); frames that
// do not redraw composite the kept picture onto the screen again. When the buffer cannot be made
// at the asked size (the target logs why), the redraw goes straight to the framebuffer bound at
// the time and nothing is kept.
#include <functional>
#include <memory>

namespace render {

class ViewImage {
public:
    // `samples`: samples per pixel of the multisampled buffer (clamped to what the GL offers).
    explicit ViewImage(int samples);
    ~ViewImage();
    ViewImage(const ViewImage&) = delete;
    ViewImage& operator=(const ViewImage&) = delete;

    // Resizes the buffers made so far; the kept picture is gone until the next redraw.
    void resize(int width, int height);
    // Redraws: `drawInto(width, height)` draws the view into the framebuffer bound when it is
    // called. The caller's framebuffer is bound again afterwards.
    void redraw(int width, int height, bool plain, const std::function<void(int, int)>& drawInto);
    bool kept() const;
    // Forgets the kept picture (the view was drawn another way, e.g. straight onto the screen).
    void forget();
    // Composites the kept picture over the current viewport; nothing when none is kept.
    void present();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace render
