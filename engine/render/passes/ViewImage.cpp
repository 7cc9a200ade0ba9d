/*
 * Keeps a view's last drawn picture in one of two lazily made render targets and composites it on
 * demand. redraw picks the target, draws into it and marks the picture kept; present then blits
 * whichever target was drawn last. resize, forget and a failed target clear the mark, after which
 * present does nothing until a redraw succeeds.
 */
#include "engine/render/passes/ViewImage.hpp"

#include "engine/render/passes/FramebufferScope.hpp"
#include "engine/render/passes/ScreenBlit.hpp"
#include "engine/render/textures/RenderTarget.hpp"

namespace render {

struct ViewImage::Impl {
    int samples = 0;
    // The scene is drawn multisampled and resolved when composited; a post chain multisamples its
    // own scene buffer, so its result goes to a plain buffer.
    std::unique_ptr<RenderTarget> multisampled, plain;
    // Not owning: points at whichever of the two targets above was drawn last.
    RenderTarget* shown = nullptr;
    ScreenBlit blit;
    bool kept = false;
};

ViewImage::ViewImage(int samples) : impl_(std::make_unique<Impl>()) { impl_->samples = samples; }
ViewImage::~ViewImage() = default;

void ViewImage::resize(int width, int height) {
    if (impl_->multisampled) impl_->multisampled->resize(width, height);
    if (impl_->plain) impl_->plain->resize(width, height);
    impl_->kept = false;
}

void ViewImage::redraw(int width, int height, bool plain, const std::function<void(int, int)>& drawInto) {
    // A reference, so the target made below stays in impl_ for later redraws.
    auto& slot = plain ? impl_->plain : impl_->multisampled;
    if (!slot) {
        RenderTargetDesc desc;
        desc.width = width;
        desc.height = height;
        desc.samples = plain ? 0 : impl_->samples;
        desc.depth = !plain;
        desc.multisampleTexture = true;  // composited and resolved in one pass
        slot = std::make_unique<RenderTarget>(desc);
    }
    slot->resize(width, height);
    // Checked before any binding changes, so drawInto still meets the caller's framebuffer here.
    if (!slot->complete()) {
        impl_->shown = nullptr;
        impl_->kept = false;
        drawInto(width, height);
        return;
    }
    impl_->shown = slot.get();
    // Must come before bindForDrawing, so that it is the caller's binding that gets restored on
    // return.
    const FramebufferScope restore;
    slot->bindForDrawing();
    drawInto(slot->width(), slot->height());
    impl_->kept = true;
}

bool ViewImage::kept() const { return impl_->kept; }

void ViewImage::forget() { impl_->kept = false; }

void ViewImage::present() {
    if (!impl_->kept || !impl_->shown) return;
    const RenderTarget& img = *impl_->shown;
    // Goes by the target's own sample count, which may be lower than the one asked for.
    if (img.samples() > 0) impl_->blit.drawMultisample(img.multisampleColorTexture(), img.samples(), img.width(), img.height());
    else impl_->blit.draw(img.colorTexture());
}

} // namespace render
