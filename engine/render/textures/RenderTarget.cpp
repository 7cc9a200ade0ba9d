/*
 * Builds and owns the GL objects of an off-screen target. Without multisampling one framebuffer
 * serves both drawing and reading; with it, draws go to a second framebuffer whose samples
 * resolve() copies into the readable texture. Construction and resize() both go through
 * allocate(), which rebuilds everything from the stored description, so that description must hold
 * clamped values before the call.
 */
#include "engine/render/textures/RenderTarget.hpp"

#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/passes/FramebufferScope.hpp"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace render {

int maxSamples() {
    GLint s = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &s);
    return s;
}

struct RenderTarget::Impl {
    // Holds the clamped values, so the getters report what was asked of the GL, not what the
    // caller passed.
    RenderTargetDesc desc;
    // drawFbo stays empty when samples is 0; drawName() and resolve() use that to tell the two
    // layouts apart.
    gl::Framebuffer drawFbo, readFbo;
    gl::Renderbuffer colorRb, depthRb;
    gl::TextureName texture, depthTexture, msTexture;
    bool complete = false;

    // Replaces all GL objects, so names handed out earlier are no longer valid afterwards and the
    // old contents are lost.
    void allocate() {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        // Must be read before the resets: deleting a bound framebuffer makes GL fall back to
        // binding 0, and its old name could not be bound again.
        const bool wasBound = previous != 0 && (GLuint(previous) == drawFbo.get() || GLuint(previous) == readFbo.get());
        drawFbo.reset();
        readFbo.reset();
        colorRb.reset();
        msTexture.reset();
        depthRb.reset();
        texture.reset();
        depthTexture.reset();
        const GLenum internal = desc.format == ColorFormat::RGBA8 ? GL_RGBA8 : GL_RGBA16F;
        const GLenum type = desc.format == ColorFormat::RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT;
        texture = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, texture.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), desc.width, desc.height, 0, GL_RGBA, type, nullptr);
        const GLint filter = desc.linearFilter ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The texture always hangs on readFbo, which is left bound here, so without multisampling
        // the depth buffer below attaches to it.
        readFbo = gl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, readFbo.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
        if (desc.samples > 0) {
            drawFbo = gl::makeFramebuffer();
            glBindFramebuffer(GL_FRAMEBUFFER, drawFbo.get());
            if (desc.multisampleTexture) {
                msTexture = gl::makeTexture();
                glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msTexture.get());
                // Fixed sample locations (GL_TRUE) are required for completeness when a
                // multisampled texture is combined with a render buffer, as the depth attachment
                // is.
                glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, desc.samples, internal, desc.width, desc.height, GL_TRUE);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, msTexture.get(), 0);
            } else {
                colorRb = gl::makeRenderbuffer();
                glBindRenderbuffer(GL_RENDERBUFFER, colorRb.get());
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.samples, internal, desc.width, desc.height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb.get());
            }
        }
        // Attaches to whichever framebuffer was bound last, the one that draws go to. Its sample
        // count must equal the colour attachment's, or the framebuffer is incomplete.
        if (desc.depth) {
            depthRb = gl::makeRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, depthRb.get());
            if (desc.samples > 0)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.samples, GL_DEPTH_COMPONENT24, desc.width, desc.height);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, desc.width, desc.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb.get());
        }
        // Checks the framebuffer bound at this point: drawFbo when multisampled, otherwise
        // readFbo.
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        complete = status == GL_FRAMEBUFFER_COMPLETE;
        if (!complete)
            spdlog::error("Render target {}x{} ({} samples) cannot be completed (GL status 0x{:x}); its view draws without it",
                          desc.width, desc.height, desc.samples, status);
        // Making a target must not change where the caller draws.
        glBindFramebuffer(GL_FRAMEBUFFER, wasBound ? drawName() : GLuint(previous));
    }
    // The framebuffer for draws: the multisampled one if it exists, else the one holding the
    // texture.
    GLuint drawName() const { return drawFbo ? drawFbo.get() : readFbo.get(); }
};

RenderTarget::RenderTarget(const RenderTargetDesc& desc) : impl_(std::make_unique<Impl>()) {
    impl_->desc = desc;
    // GL cannot complete a framebuffer with a zero-sized attachment, so a 0 x 600 request becomes
    // 1 x 600.
    impl_->desc.width = std::max(1, desc.width);
    impl_->desc.height = std::max(1, desc.height);
    // Zero or negative means no multisampling; asking for 16 where the GL offers 8 gives 8.
    impl_->desc.samples = desc.samples > 0 ? std::min(desc.samples, maxSamples()) : 0;
    impl_->allocate();
}

RenderTarget::~RenderTarget() = default;

bool RenderTarget::complete() const { return impl_->complete; }
int RenderTarget::width() const { return impl_->desc.width; }
int RenderTarget::height() const { return impl_->desc.height; }
int RenderTarget::samples() const { return impl_->desc.samples; }
ColorFormat RenderTarget::format() const { return impl_->desc.format; }

void RenderTarget::resize(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    // Compared after clamping, so repeated 0 x 0 requests settle at 1 x 1 and do not reallocate
    // each time.
    if (w == impl_->desc.width && h == impl_->desc.height) return;
    impl_->desc.width = w;
    impl_->desc.height = h;
    impl_->allocate();
}

void RenderTarget::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->drawName());
    glViewport(0, 0, impl_->desc.width, impl_->desc.height);
}

void RenderTarget::resolve() const { resolve({0, 0, width(), height()}); }

// The area is clamped first: x from -10 to 20 on a target 16 wide becomes 0 to 16, and an area
// wholly outside becomes empty and returns early.
void RenderTarget::resolve(const PixelRect& area) const {
    const PixelRect r = area.clampedTo(width(), height());
    if (!impl_->drawFbo || r.empty()) return;
    const FramebufferScope restore;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->drawFbo.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->readFbo.get());
    // Source and destination rectangles are identical because GL rejects a scaled blit from a
    // multisampled framebuffer. Only colour is copied; depth stays with the samples.
    glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Fetch the handle again after a resize that changes the size, since allocate() makes a new
// texture.
TextureHandle RenderTarget::colorTexture() const { return {impl_->texture.get()}; }
TextureHandle RenderTarget::multisampleColorTexture() const { return {impl_->msTexture.get()}; }
FramebufferHandle RenderTarget::readFramebuffer() const { return {impl_->readFbo.get()}; }

} // namespace render
