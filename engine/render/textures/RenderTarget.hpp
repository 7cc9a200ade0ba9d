#pragma once
// An off-screen framebuffer: one colour attachment (RGBA8 or half-float RGBA16F) and a depth
// buffer, optionally multisampled (then resolve() copies the samples into the readable texture).
// A target the GL cannot complete (too big, format not offered) is logged and reports
// complete() == false; its owner draws without it.
#include "engine/render/GpuHandle.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace render {

// Pixels [x0, x1) x [y0, y1) of a framebuffer, y counted from the bottom as GL does; empty when
// x0 >= x1 or y0 >= y1.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool operator==(const PixelRect&) const = default;
    PixelRect grown(int by) const { return empty() ? *this : PixelRect{x0 - by, y0 - by, x1 + by, y1 + by}; }
    PixelRect clampedTo(int w, int h) const {
        return {std::clamp(x0, 0, w), std::clamp(y0, 0, h), std::clamp(x1, 0, w), std::clamp(y1, 0, h)};
    }
    PixelRect united(const PixelRect& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

enum class ColorFormat { RGBA8, RGBA16F };

struct RenderTargetDesc {
    int width = 1, height = 1;
    ColorFormat format = ColorFormat::RGBA8;
    int samples = 0;  // 0: not multisampled; clamped to what the GL offers
    bool depth = true;
    bool linearFilter = true;
    // Keep the samples in a texture that a shader can read (instead of a render buffer).
    bool multisampleTexture = false;
};

class RenderTarget {
public:
    explicit RenderTarget(const RenderTargetDesc& desc);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // False when the GL could not complete the framebuffer at the current size.
    bool complete() const;
    int width() const;
    int height() const;
    int samples() const;
    ColorFormat format() const;
    // Reallocates at a new size (nothing happens when the size is the same).
    void resize(int width, int height);
    // Binds the framebuffer that draws go to and sets the viewport to its size.
    void bindForDrawing() const;
    // Copies the samples into the texture (a no-op when not multisampled).
    void resolve() const;
    // The same for only `area` (clamped to the target): the rest of the texture keeps what it held.
    void resolve(const PixelRect& area) const;
    // The readable colour texture; valid after resolve() for multisampled targets.
    TextureHandle colorTexture() const;
    // The multisampled colour texture (GL_TEXTURE_2D_MULTISAMPLE), when asked for in the description.
    TextureHandle multisampleColorTexture() const;
    // The framebuffer that holds the readable texture.
    FramebufferHandle readFramebuffer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The largest sample count the GL offers for off-screen colour buffers (0 without a context).
int maxSamples();

} // namespace render
