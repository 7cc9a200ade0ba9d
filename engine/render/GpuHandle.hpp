#pragma once
// Names of GL objects as they cross the renderer's public headers: a texture name cannot be passed
// where a framebuffer is meant, and code outside the renderer never sees a bare integer to hand to
// the GL itself. Value 0 is "none", as in the GL.
#include <cstdint>

namespace render {

template <class Tag>
struct GpuHandle {
    std::uint32_t name = 0;

    explicit operator bool() const { return name != 0; }
    bool operator==(const GpuHandle&) const = default;
};

using TextureHandle = GpuHandle<struct TextureTag>;
using FramebufferHandle = GpuHandle<struct FramebufferTag>;

} // namespace render
