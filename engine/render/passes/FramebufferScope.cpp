/*
 * Remembers the framebuffer bound at construction and binds it again in rebind() and at
 * destruction. The viewport is not remembered, so code that changes it must set it itself.
 */
#include "engine/render/passes/FramebufferScope.hpp"

#include <epoxy/gl.h>

namespace render {

FramebufferScope::FramebufferScope() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    previous_ = std::uint32_t(bound);
}

FramebufferScope::~FramebufferScope() { glBindFramebuffer(GL_FRAMEBUFFER, previous_); }

void FramebufferScope::rebind(int width, int height) const {
    glBindFramebuffer(GL_FRAMEBUFFER, previous_);
    glViewport(0, 0, width, height);
}

void clearViewport(int width, int height, glm::vec4 color, bool depth) {
    glViewport(0, 0, width, height);
    glClearColor(color.r, color.g, color.b, color.a);
    // glClear obeys the depth mask: with writes left off by earlier drawing, the old depth would
    // survive.
    if (depth) glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
}

void setViewport(int width, int height) { glViewport(0, 0, width, height); }

int boundFramebufferSamples() {
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples;
}

} // namespace render
