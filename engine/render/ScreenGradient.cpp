#include "engine/render/ScreenGradient.hpp"

#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/Program.hpp"
#include "engine/render/gl/Shaders.hpp"

#include <spdlog/spdlog.h>

namespace render {

struct ScreenGradient::Impl {
    // vUv.y runs from 0 at the viewport's bottom edge to 1 at its top edge.
    gl::Program program{gl::fullscreenVertex(), R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform vec4 top;
uniform vec4 bottom;
void main() { fragColor = mix(bottom, top, vUv.y); }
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
    GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND),
              cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(impl_->vao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (blend) glEnable(GL_BLEND);
    if (cull) glEnable(GL_CULL_FACE);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

} // namespace render
