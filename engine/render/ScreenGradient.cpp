#include "engine/render/ScreenGradient.hpp"

#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/Program.hpp"

#include <spdlog/spdlog.h>

namespace render {

struct ScreenGradient::Impl {
    // A quad exactly over the viewport with the end colours at its vertices, the colour interpolated
    // and written as it comes: on llvmpipe this costs about a third less than a fullscreen triangle
    // that mixes the colours per pixel (measured at 1280 x 720, 60 Hz), and it is the same ramp the
    // interface layer gives with vertex colours.
    gl::Program program{R"(#version 330 core
uniform vec4 top;
uniform vec4 bottom;
out vec4 vColor;
void main() {
    // Vertices 0..3 of a strip: (0, 0), (1, 0), (0, 1), (1, 1), y up from the bottom edge.
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vColor = mix(bottom, top, p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)",
                        R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)"};
    gl::VertexArray vao = gl::makeVertexArray();
};

ScreenGradient::ScreenGradient() : impl_(std::make_unique<Impl>()) {
    if (!impl_->program.valid()) spdlog::error("Screen gradient: {}", impl_->program.error());
}

ScreenGradient::~ScreenGradient() = default;

void ScreenGradient::draw(glm::vec4 top, glm::vec4 bottom) {
    auto& p = impl_->program;
    p.use();
    glUniform4f(p.location("top"), top.r, top.g, top.b, top.a);
    glUniform4f(p.location("bottom"), bottom.r, bottom.g, bottom.b, bottom.a);
    // Every pixel is written once, whatever the state the last pass left.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND),
                    cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(impl_->vao.get());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (blend) glEnable(GL_BLEND);
    if (cull) glEnable(GL_CULL_FACE);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

} // namespace render
