#pragma once
// Fills the current viewport with a vertical two-colour ramp, replacing what is there: no blending,
// no texture, no depth test or write. On a software rasteriser this is the cheapest way to paint an
// opaque full-window background, much cheaper than a textured, blended quad of the interface layer,
// and it takes the place of the colour clear it would otherwise cover. The ramp is painted once
// into a texture of the viewport's size (again when the size or the colours change) and copied
// from there, which a software rasteriser does with memcpy instead of shading every pixel.
//
// The colours are ramped in their stored (sRGB-encoded) values, as the interface layer's vertex
// colours are, so the picture matches an interface gradient of the same two colours.
#include <glm/vec4.hpp>

#include <memory>

namespace render {

class ScreenGradient {
public:
    ScreenGradient();
    ~ScreenGradient();
    ScreenGradient(const ScreenGradient&) = delete;
    ScreenGradient& operator=(const ScreenGradient&) = delete;

    // `top` along the viewport's top edge, `bottom` along its bottom edge (RGBA in 0..1).
    void draw(glm::vec4 top, glm::vec4 bottom);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace render
