#include "engine/render/passes/ScreenGradient.hpp"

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

    // The ramp painted once and copied to the screen each frame (see draw()).
    gl::TextureName kept;
    gl::Framebuffer keptFbo;
    int keptWidth = 0, keptHeight = 0;
    glm::vec4 keptTop{-1}, keptBottom{-1};

    void paint(glm::vec4 top, glm::vec4 bottom) {
        program.use();
        glUniform4f(program.location("top"), top.r, top.g, top.b, top.a);
        glUniform4f(program.location("bottom"), bottom.r, bottom.g, bottom.b, bottom.a);
        glBindVertexArray(vao.get());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
    }

    // Paints the ramp upside down into a texture of the viewport's size; false where that cannot
    // be drawn into.
    bool keep(int width, int height, glm::vec4 top, glm::vec4 bottom) {
        if (kept && keptWidth == width && keptHeight == height && keptTop == top && keptBottom == bottom) return true;
        GLint drawFb = 0, viewport[4];
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFb);
        glGetIntegerv(GL_VIEWPORT, viewport);
        kept = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, kept.get());
        // An unsized format given as BGRA bytes: stored like the window's own buffer.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        keptFbo = gl::makeFramebuffer();
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keptFbo.get());
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept.get(), 0);
        const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            glViewport(0, 0, width, height);
            paint(bottom, top);
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFb));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (!complete) {
            keptFbo.reset();
            kept.reset();
            return false;
        }
        keptWidth = width;
        keptHeight = height;
        keptTop = top;
        keptBottom = bottom;
        return true;
    }
};

ScreenGradient::ScreenGradient() : impl_(std::make_unique<Impl>()) {
    if (!impl_->program.valid()) spdlog::error("Screen gradient: {}", impl_->program.error());
}

ScreenGradient::~ScreenGradient() = default;

void ScreenGradient::draw(glm::vec4 top, glm::vec4 bottom) {
    auto& I = *impl_;
    // Every pixel is written once, whatever the state the last pass left.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND),
                    cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int x = viewport[0], y = viewport[1], w = viewport[2], h = viewport[3];
    // The ramp is the same every frame: it is painted once and copied. A software rasteriser shades
    // a painted pixel at a time but copies a plain, unscaled, unflipped blit between buffers of one
    // format row by row with memcpy (at 1280 x 720 and 60 Hz, about half of the splash's CPU time
    // goes). The window's rows are stored top first and a texture's bottom first, so the texture
    // holds the ramp upside down and the blit turns it: in memory, the copy is then straight.
    if (w > 0 && h > 0 && I.keep(w, h, top, bottom)) {
        GLint readFb = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFb);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.keptFbo.get());
        glBlitFramebuffer(0, 0, w, h, x, y + h, x + w, y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFb));
    } else {
        I.paint(top, bottom);
    }
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (blend) glEnable(GL_BLEND);
    if (cull) glEnable(GL_CULL_FACE);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

} // namespace render
