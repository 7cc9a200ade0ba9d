#pragma once
// Draws a colour texture over the current viewport, stretched, blended over what is there with
// premultiplied alpha: where the texture is transparent, what lies behind shows through.
#include "engine/render/GpuHandle.hpp"

#include <memory>

namespace render {

class ScreenBlit {
public:
    ScreenBlit();
    ~ScreenBlit();
    ScreenBlit(const ScreenBlit&) = delete;
    ScreenBlit& operator=(const ScreenBlit&) = delete;
    void draw(TextureHandle texture);
    // Same from a multisampled texture of `width` x `height` texels: each pixel averages the samples
    // of the texel under it, which resolves and composites in one pass.
    void drawMultisample(TextureHandle texture, int samples, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace render
