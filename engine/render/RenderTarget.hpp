#pragma once
// An off-screen framebuffer: one colour attachment (RGBA8 or half-float RGBA16F) and a depth
// buffer, optionally multisampled (then resolve() copies the samples into the readable texture).
#include <cstdint>
#include <memory>

namespace render {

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
    // The readable colour texture (GL name); valid after resolve() for multisampled targets.
    std::uint32_t colorTexture() const;
    // The multisampled colour texture (GL_TEXTURE_2D_MULTISAMPLE), when asked for in the description.
    std::uint32_t multisampleColorTexture() const;
    // The framebuffer that holds the readable texture.
    std::uint32_t readFramebuffer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The largest sample count the GL offers for off-screen colour buffers (0 without a context).
int maxSamples();

} // namespace render
