/*
 * Smooths jagged edges in three full-screen draws. The first compares each pixel's colour with its
 * neighbours, writes edge flags and marks those pixels in the stencil. The second runs only on
 * marked pixels: it follows the edge to both ends and looks up blend weights for its shape. The
 * third goes to the framebuffer bound on entry, where it mixes pixels with their neighbours by
 * those weights and applies the output's tone mapping and encoding. Programs and tables are made
 * by the first render(), buffers whenever the size has changed.
 */
#include "engine/render/passes/SmaaPass.hpp"

#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/Program.hpp"
#include "engine/render/gl/Shaders.hpp"
#include "engine/render/passes/SmaaTextures.hpp"

#include <map>

namespace render {

namespace {

// Red flags an edge towards x - 1 and green one towards y - 1, when some channel differs by at
// least 0.1. An edge is then dropped if a difference nearby is more than twice as strong: with dL
// at 0.2, a dLL of 0.5 drops it (0.5 > 0.4) and one of 0.3 does not. The discard also keeps the
// stencil unmarked. A pixel that loses both flags in the second test is still marked, but the
// weight shader then writes zeros for it.
const char* kEdges = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D inputBuffer;
uniform vec2 texelSize;
uniform ivec4 bounds;  // the texels that may be read: x0, y0, x1, y1 inclusive
const float threshold = 0.1;
const float localContrastFactor = 2.0;
float delta(vec3 a, vec3 b) { vec3 d = abs(a - b); return max(max(d.r, d.g), d.b); }
// Every read lies on a texel centre: plain fetches (clamped to the edge) do the work of filtered
// reads at a fraction of the cost on a software renderer.
vec3 at(ivec2 p) { return texelFetch(inputBuffer, clamp(p, bounds.xy, bounds.zw), 0).rgb; }
void main() {
    ivec2 q = ivec2(gl_FragCoord.xy);
    vec3 C = at(q);
    float dL = delta(C, at(q - ivec2(1, 0)));
    float dT = delta(C, at(q - ivec2(0, 1)));
    vec2 edges = step(vec2(threshold), vec2(dL, dT));
    if (dot(edges, vec2(1.0)) == 0.0) discard;
    float dR = delta(C, at(q + ivec2(1, 0)));
    float dB = delta(C, at(q + ivec2(0, 1)));
    float dLL = delta(C, at(q - ivec2(2, 0)));
    float dTT = delta(C, at(q - ivec2(0, 2)));
    float m = max(max(max(dL, dT), max(dR, dB)), max(dLL, dTT));
    edges *= step(vec2(m), localContrastFactor * vec2(dL, dT));
    fragColor = vec4(edges, 0.0, 1.0);
}
)";

// A search moves two texels a step for at most 8 steps, so it spans about 16 texels. It samples
// between texels, so one filtered read covers several flags: above 0.8281 with no crossing edge,
// the line goes on. The search table then corrects the overshoot. Both distances and the crossing
// edges at the ends choose an entry of the area table, in blocks of 16 texels: a crossing value of
// 0.25 moves one block, 1.0 four. Distances go in as square roots, so 16 texels read offset 4. Red
// and green serve the y - 1 edge, blue and alpha the x - 1 edge.
const char* kWeights = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D edgesTex;
uniform sampler2D areaTex;
uniform sampler2D searchTex;
uniform vec2 texelSize;
uniform vec2 resolution;
#define STEPS 8
float searchLength(vec2 e, float offset) {
    return texture(searchTex, vec2((32.0 * e.x + 66.0 * offset + 0.5) / 64.0, (32.5 - 32.0 * e.y) / 16.0)).r;
}
float searchXLeft(vec2 c, float end) {
    vec2 e = vec2(0.0, 1.0);
    for (int i = 0; i < STEPS; ++i) {
        if (!(c.x > end && e.g > 0.8281 && e.r == 0.0)) break;
        e = texture(edgesTex, c).rg;
        c.x -= 2.0 * texelSize.x;
    }
    return c.x + texelSize.x * (3.25 - (255.0 / 127.0) * searchLength(e, 0.0));
}
float searchXRight(vec2 c, float end) {
    vec2 e = vec2(0.0, 1.0);
    for (int i = 0; i < STEPS; ++i) {
        if (!(c.x < end && e.g > 0.8281 && e.r == 0.0)) break;
        e = texture(edgesTex, c).rg;
        c.x += 2.0 * texelSize.x;
    }
    return c.x - texelSize.x * (3.25 - (255.0 / 127.0) * searchLength(e, 0.5));
}
float searchYUp(vec2 c, float end) {
    vec2 e = vec2(1.0, 0.0);
    for (int i = 0; i < STEPS; ++i) {
        if (!(c.y > end && e.r > 0.8281 && e.g == 0.0)) break;
        e = texture(edgesTex, c).rg;
        c.y -= 2.0 * texelSize.y;
    }
    return c.y + texelSize.y * (3.25 - (255.0 / 127.0) * searchLength(e.gr, 0.0));
}
float searchYDown(vec2 c, float end) {
    vec2 e = vec2(1.0, 0.0);
    for (int i = 0; i < STEPS; ++i) {
        if (!(c.y < end && e.r > 0.8281 && e.g == 0.0)) break;
        e = texture(edgesTex, c).rg;
        c.y += 2.0 * texelSize.y;
    }
    return c.y - texelSize.y * (3.25 - (255.0 / 127.0) * searchLength(e.gr, 0.5));
}
vec2 area(vec2 dist, float e1, float e2) {
    vec2 uv = (16.0 * round(4.0 * vec2(e1, e2)) + dist + 0.5) / vec2(160.0, 560.0);
    return texture(areaTex, uv).rg;
}
void main() {
    vec2 t = vUv, p = texelSize;
    vec2 pix = t * resolution;
    vec4 o0 = vec4(t.x - 0.25 * p.x, t.y - 0.125 * p.y, t.x + 1.25 * p.x, t.y - 0.125 * p.y);
    vec4 o1 = vec4(t.x - 0.125 * p.x, t.y - 0.25 * p.y, t.x - 0.125 * p.x, t.y + 1.25 * p.y);
    vec4 o2 = vec4(o0.x - 2.0 * float(STEPS) * p.x, o0.z + 2.0 * float(STEPS) * p.x,
                   o1.y - 2.0 * float(STEPS) * p.y, o1.w + 2.0 * float(STEPS) * p.y);
    vec4 weights = vec4(0.0);
    vec2 e = texture(edgesTex, t).rg;
    if (e.g > 0.0) {
        float xl = searchXLeft(o0.xy, o2.x);
        float e1 = texture(edgesTex, vec2(xl, o1.y)).r;
        float xr = searchXRight(o0.zw, o2.y);
        vec2 d = abs(round(resolution.x * vec2(xl, xr) - pix.x));
        float e2 = texture(edgesTex, vec2(xr + p.x, o1.y)).r;
        weights.rg = area(sqrt(d), e1, e2);
    }
    if (e.r > 0.0) {
        float yu = searchYUp(o1.xy, o2.z);
        float e1 = texture(edgesTex, vec2(o0.x, yu)).g;
        float yd = searchYDown(o1.zw, o2.w);
        vec2 d = abs(round(resolution.y * vec2(yu, yd) - pix.y));
        float e2 = texture(edgesTex, vec2(o0.x, yd + p.y)).g;
        weights.ba = area(sqrt(d), e1, e2);
    }
    fragColor = weights;
}
)";

// A pixel's own red and blue weights cover its edges towards y - 1 and x - 1; those on the other
// two sides are stored with the neighbours at y + 1 (green) and x + 1 (alpha). Only the axis with
// the strongest weight is blended. Offsets are fractions of a texel, so the texture filter does
// the mixing and the input must be linearly filtered: a lone a.x of 0.25 yields three quarters of
// this pixel and one quarter of the next. Without weights the pixel is copied.
std::string blendFragment(const PassOutput& out) {
    std::string s = "#version 330 core\n" + gl::outputFunctions();
    s += R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D inputBuffer;
uniform sampler2D weightMap;
uniform vec2 texelSize;
uniform ivec4 bounds;
ivec2 clampTexel(ivec2 p) { return clamp(p, bounds.xy, bounds.zw); }
void main() {
    vec2 t = vUv, p = texelSize;
    ivec2 q = ivec2(gl_FragCoord.xy);
    vec4 a;
    a.x = texelFetch(weightMap, clampTexel(q + ivec2(1, 0)), 0).a;
    a.y = texelFetch(weightMap, clampTexel(q + ivec2(0, 1)), 0).g;
    a.wz = texelFetch(weightMap, q, 0).rb;
    vec4 color;
    if (dot(a, vec4(1.0)) < 1e-5) {
        color = texelFetch(inputBuffer, q, 0);
    } else {
        bool horizontal = max(a.x, a.z) > max(a.y, a.w);
        vec4 offset = horizontal ? vec4(a.x, 0.0, -a.z, 0.0) : vec4(0.0, a.y, 0.0, -a.w);
        vec2 w = horizontal ? a.xz : a.yw;
        w /= dot(w, vec2(1.0));
        color = w.x * texture(inputBuffer, t + offset.xy * p) + w.y * texture(inputBuffer, t + offset.zw * p);
    }
    vec4 outColor = color;
)";
    // These steps follow the blend, so neighbours are mixed as linear colour.
    if (out.toScreen && out.toneMapping) s += "    outColor.rgb = acesFilmicToneMapping(outColor.rgb);\n";
    if (out.toScreen && out.srgb) s += "    outColor = sRGBTransferOETF(outColor);\n";
    s += "    fragColor = vec4(outColor.rgb, clamp(outColor.a, 0.0, 1.0));\n}\n";
    return s;
}

gl::TextureName lookupTexture(int w, int h, GLenum internal, GLenum format, const std::vector<std::uint8_t>& data,
                              GLint filter) {
    gl::TextureName t = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, t.get());
    // The table rows are packed without padding. The default alignment of 4 would skip bytes after
    // a row whose length is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, GL_UNSIGNED_BYTE, data.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

} // namespace

// The edges and weights buffers share one stencil buffer: the edge pass marks the pixels with an
// edge, and the costly weight search runs only there.
struct SmaaBuffers {
    // Zero never equals a pass size, which is at least 1, so the first render() allocates.
    int width = 0, height = 0;
    gl::TextureName edges, weights;
    gl::Renderbuffer stencil;
    gl::Framebuffer edgesFbo, weightsFbo;

    // The edge flags need linear filtering, because the weight search reads between texels.
    static gl::TextureName colorTexture(int w, int h) {
        gl::TextureName t = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, t.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }
    void allocate(int w, int h) {
        // The binding must be put back at the end: render() calls this first and then takes the
        // bound framebuffer as its final target.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        width = w;
        height = h;
        edges = colorTexture(w, h);
        weights = colorTexture(w, h);
        stencil = gl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, stencil.get());
        // The depth half goes unused, as render() turns depth testing off; the packed format is
        // one that GL requires to be renderable.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        edgesFbo = gl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, edgesFbo.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, edges.get(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil.get());
        weightsFbo = gl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, weightsFbo.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, weights.get(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil.get());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
};

struct SmaaPass::Impl {
    SmaaBuffers buffers;
    // The lookup tables do not depend on the view's size, so they are kept through a resize.
    gl::TextureName area, search;
    std::unique_ptr<gl::Program> edgeProgram, weightProgram;
    std::map<int, std::unique_ptr<gl::Program>> blendPrograms;
    int width = 1, height = 1;
};

SmaaPass::SmaaPass() : impl_(std::make_unique<Impl>()) {}
SmaaPass::~SmaaPass() = default;

// Only records the size. The buffers follow in render(), so several resizes between two frames
// cost one allocation.
void SmaaPass::setSize(int w, int h) {
    impl_->width = std::max(1, w);
    impl_->height = std::max(1, h);
}

void SmaaPass::render(Renderer& renderer, TextureHandle input, int w, int h, const PassOutput& out) {
    auto& I = *impl_;
    if (w != I.width || h != I.height) setSize(w, h);
    // The edge program stands for all four objects made here: they are created together, once.
    if (!I.edgeProgram) {
        // Area entries are interpolated, because the square root of a distance is seldom whole.
        // Search entries must be read as they are, so they use the nearest texel.
        I.area = lookupTexture(smaa::kAreaWidth, smaa::kAreaHeight, GL_RG8, GL_RG, smaa::areaTexture(), GL_LINEAR);
        I.search = lookupTexture(smaa::kSearchWidth, smaa::kSearchHeight, GL_R8, GL_RED, smaa::searchTexture(), GL_NEAREST);
        I.edgeProgram = std::make_unique<gl::Program>(gl::fullscreenVertex(), kEdges);
        I.weightProgram = std::make_unique<gl::Program>(gl::fullscreenVertex(), kWeights);
    }
    if (I.buffers.width != I.width || I.buffers.height != I.height) I.buffers.allocate(I.width, I.height);
    // Read before the pass binds its own framebuffers, or the blend would have no way back to the
    // caller's.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    const glm::vec2 texel(1.0f / float(I.width), 1.0f / float(I.height));
    glViewport(0, 0, I.width, I.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);

    glBindFramebuffer(GL_FRAMEBUFFER, I.buffers.edgesFbo.get());
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    // glClear obeys the stencil mask, so all bits must be writable or marks from the last frame
    // could remain.
    glStencilMask(0xff);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    // Each fragment that is not discarded writes the reference value 1; the rest stay at the
    // cleared 0.
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    I.edgeProgram->use();
    Renderer::bindTexture(0, input);
    glUniform1i(I.edgeProgram->location("inputBuffer"), 0);
    glUniform2f(I.edgeProgram->location("texelSize"), texel.x, texel.y);
    // An empty region is taken as the whole target. The region's far sides are exclusive and the
    // shader's bounds inclusive: a width of 1280 gives 1279 as the last column.
    const PixelRect r = out.region.empty() ? PixelRect{0, 0, I.width, I.height} : out.region;
    glUniform4i(I.edgeProgram->location("bounds"), r.x0, r.y0, r.x1 - 1, r.y1 - 1);
    renderer.drawFullscreen();

    glBindFramebuffer(GL_FRAMEBUFFER, I.buffers.weightsFbo.get());
    // Clears colour only, since the shared stencil now holds the marks. Pixels that fail the
    // stencil test keep zero weights, which the blend reads as no edge.
    glClear(GL_COLOR_BUFFER_BIT);
    glStencilFunc(GL_EQUAL, 1, 0xff);
    // The marks are only tested from here on, so nothing may overwrite them.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    I.weightProgram->use();
    Renderer::bindTexture(0, {I.buffers.edges.get()});
    Renderer::bindTexture(1, {I.area.get()});
    Renderer::bindTexture(2, {I.search.get()});
    glUniform1i(I.weightProgram->location("edgesTex"), 0);
    glUniform1i(I.weightProgram->location("areaTex"), 1);
    glUniform1i(I.weightProgram->location("searchTex"), 2);
    glUniform2f(I.weightProgram->location("texelSize"), texel.x, texel.y);
    glUniform2f(I.weightProgram->location("resolution"), float(I.width), float(I.height));
    renderer.drawFullscreen();
    // The blend must write unmarked pixels too, so the stencil test ends here.
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, I.width, I.height);
    // The flags count only on the way to the screen, so an intermediate output with both set gets
    // key 6, whose shader text is the same as for key 0.
    const int key = (out.toScreen ? 1 : 0) | (out.toneMapping ? 2 : 0) | (out.srgb ? 4 : 0);
    auto& blend = I.blendPrograms[key];
    if (!blend) blend = std::make_unique<gl::Program>(gl::fullscreenVertex(), blendFragment(out));
    blend->use();
    // Unit 0 held the edge flags for the weight draw, so the colour input has to be bound again.
    Renderer::bindTexture(0, input);
    Renderer::bindTexture(1, {I.buffers.weights.get()});
    glUniform1i(blend->location("inputBuffer"), 0);
    glUniform1i(blend->location("weightMap"), 1);
    glUniform2f(blend->location("texelSize"), texel.x, texel.y);
    // When the caller has set a scissor, it also limited the clears and draws above, so weights
    // outside the region may be left from an earlier frame. The bounds keep the neighbour fetches
    // inside it.
    glUniform4i(blend->location("bounds"), r.x0, r.y0, r.x1 - 1, r.y1 - 1);
    glUniform1f(blend->location("toneMappingExposure"), out.exposure);
    renderer.drawFullscreen();
    // Unit 1 was in use last; later code that binds a texture without choosing a unit, as
    // lookupTexture() does, then works on unit 0.
    glActiveTexture(GL_TEXTURE0);
}

} // namespace render
