/*
 * A triangle without vertex attributes samples the image, and the blend unit lays it over the
 * bound framebuffer. Program and vertex array are made with the object, so a GL context must be
 * current when it is constructed and destroyed.
 */
#include "engine/render/ScreenBlit.hpp"

#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/Program.hpp"
#include "engine/render/gl/Shaders.hpp"

namespace render {

struct ScreenBlit::Impl {
    gl::Program program{gl::fullscreenVertex(), R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D image;
void main() { fragColor = texture(image, vUv); }
)"};
    // No attributes are set in it, but a core profile refuses to draw without one bound.
    gl::VertexArray vao = gl::makeVertexArray();
};

ScreenBlit::ScreenBlit() : impl_(std::make_unique<Impl>()) {}
ScreenBlit::~ScreenBlit() = default;

void ScreenBlit::draw(std::uint32_t texture) {
    impl_->program.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(impl_->program.location("image"), 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The image's colour is already weighted by its coverage (cleared transparent black).
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(impl_->vao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Set outright, not restored: blending ends off and depth testing on whatever they were, and
    // face culling stays off.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace render
