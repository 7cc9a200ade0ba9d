#pragma once
// Where draws go, for code outside the renderer: a scope that puts back the framebuffer bound when
// it was made (a pass or a view that draws into its own buffer leaves the caller's as it found
// it), and clearing what is bound.
#include <glm/vec4.hpp>

#include <cstdint>

namespace render {

class FramebufferScope {
public:
    FramebufferScope();
    ~FramebufferScope();
    FramebufferScope(const FramebufferScope&) = delete;
    FramebufferScope& operator=(const FramebufferScope&) = delete;
    // Binds the remembered framebuffer again now, and sets the viewport to width x height.
    void rebind(int width, int height) const;

private:
    std::uint32_t previous_ = 0;
};

// Sets the viewport to width x height and clears the bound framebuffer to `color` (and its depth
// when `depth`).
void clearViewport(int width, int height, glm::vec4 color, bool depth = true);

// Sets the viewport of the bound framebuffer.
void setViewport(int width, int height);

// Samples per pixel of the bound framebuffer (0 when it is not multisampled).
int boundFramebufferSamples();

} // namespace render
