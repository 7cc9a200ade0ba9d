/*
 * Draws one triangle that samples a texture and blends it over the bound framebuffer. The two draw
 * methods each set up their own program, texture and uniforms, then share drawTriangle(). That
 * helper leaves blending and culling off and depth testing on, whatever they were before.
 */
#include "engine/render/passes/ScreenBlit.hpp"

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
    // The min() keeps the texel in range: at a size of 100, a vUv of 1.0 would give texel 100 and
    // is held at 99. Averaging premultiplied samples keeps colour and coverage in step: one opaque
    // white sample among four gives 0.25 in all four channels.
    gl::Program multisample{gl::fullscreenVertex(), R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2DMS image;
uniform int samples;
uniform vec2 size;
void main() {
    ivec2 p = ivec2(min(vUv * size, size - 1.0));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < samples; ++i) sum += texelFetch(image, p, i);
    fragColor = sum / float(samples);
}
)"};
    // A core profile draws nothing without a bound vertex array, even one with no attributes set.
    gl::VertexArray vao = gl::makeVertexArray();
    void drawTriangle() {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // The image's colour is already weighted by its coverage (cleared transparent black).
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao.get());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
};

ScreenBlit::ScreenBlit() : impl_(std::make_unique<Impl>()) {}
ScreenBlit::~ScreenBlit() = default;

void ScreenBlit::draw(TextureHandle texture) {
    impl_->program.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glUniform1i(impl_->program.location("image"), 0);
    impl_->drawTriangle();
}

// The samples count must be at least 1, as the shader divides by it.
void ScreenBlit::drawMultisample(TextureHandle texture, int samples, int width, int height) {
    auto& p = impl_->multisample;
    p.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture.name);
    glUniform1i(p.location("image"), 0);
    glUniform1i(p.location("samples"), samples);
    glUniform2f(p.location("size"), float(width), float(height));
    impl_->drawTriangle();
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
}

} // namespace render
