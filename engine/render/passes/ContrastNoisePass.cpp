/*
 * Generates a fragment shader to suit the settings and the output, keeps the compiled program, and
 * runs it once over the target. render() packs five flags into a key and fragment() builds its
 * text from the same five, so a new condition in one needs a matching change in the other. The
 * numeric settings are uniforms: changing them compiles nothing new unless contrast or noise moves
 * to or from zero.
 */
#include "engine/render/passes/ContrastNoisePass.hpp"

#include "engine/render/gl/Program.hpp"
#include "engine/render/gl/Shaders.hpp"

#include <epoxy/gl.h>

#include <map>

namespace render {
namespace {

// Variants leave out what is always zero: no noise term without noise, no division branch
// without contrast.
std::string fragment(const PassOutput& out, bool contrast, bool noise) {
    // GLSL wants the #version line first, so the shared output functions are appended after it.
    std::string s = "#version 330 core\n" + gl::outputFunctions();
    s += "out vec4 fragColor;\nuniform sampler2D inputBuffer;\nuniform float brightness, contrast, noiseOpacity, time;\n"
         "uniform vec2 resolution;\n"
         "float grain(vec2 q) {\n"
         "    return fract(sin(mod(dot(q, vec2(12.9898, 78.233)), 3.14159265358979)) * 43758.5453);\n"
         "}\n"
         "vec4 dodge(vec4 x, vec4 y) {\n"
         "    vec4 z = min(vec4(1.0), x / max(vec4(1.0) - y, vec4(1e-9)));\n"
         "    z = mix(z, vec4(1.0), step(vec4(1.0), y));\n"
         "    return mix(z, vec4(0.0), step(x, vec4(0.0)) * (vec4(1.0) - step(vec4(0.0), x)));\n"
         "}\n"
         "void main() {\n"
         "    vec4 x = texelFetch(inputBuffer, ivec2(gl_FragCoord.xy), 0);\n";
    // Contrast pivots on 0.5: with brightness 0 and contrast 0.5, a channel of 0.75 becomes 0.25,
    // then 0.5 after the division, and ends at 1.0. Without contrast the two shifts of 0.5 cancel,
    // which leaves plain addition of the brightness.
    if (contrast)
        s += "    vec3 c = x.rgb + (brightness - 0.5);\n"
             "    c = contrast > 0.0 ? c / (1.0 - contrast) : c * (1.0 + contrast);\n"
             "    x.rgb = c + 0.5;\n";
    else
        s += "    x.rgb += brightness;\n";
    // Alpha is dodged by itself, so an opaque pixel (x.a = 1) stays at 1 whatever the grain is.
    if (noise)
        s += "    float n = grain(gl_FragCoord.xy / resolution * (1.0 + time));\n"
             "    x = mix(x, dodge(x, vec4(n, n, n, x.a)), noiseOpacity);\n";
    // Contrast pushes dark linear colour below zero, where an 8-bit output would clamp; tone
    // mapping mixes channels, so clamp first or a dark red turns blue.
    s += "    x.rgb = max(x.rgb, vec3(0.0));\n";
    if (out.toScreen && out.toneMapping) s += "    x.rgb = acesFilmicToneMapping(x.rgb);\n";
    if (out.toScreen && out.srgb) s += "    x = sRGBTransferOETF(x);\n";
    s += "    fragColor = vec4(x.rgb, clamp(x.a, 0.0, 1.0));\n}\n";
    return s;
}

} // namespace

struct ContrastNoisePass::Impl {
    std::map<int, std::unique_ptr<gl::Program>> programs;
};

ContrastNoisePass::ContrastNoisePass(const ContrastNoiseDesc& desc) : impl_(std::make_unique<Impl>()), desc_(desc) {}
ContrastNoisePass::~ContrastNoisePass() = default;

void ContrastNoisePass::render(Renderer& renderer, TextureHandle input, int width, int height, const PassOutput& out) {
    const bool contrast = desc_.contrast != 0, noise = desc_.noiseOpacity != 0;
    // One bit per flag: a screen output with tone mapping, sRGB and noise but no contrast gives 1
    // + 2 + 4 + 16 = 23.
    const int key = (out.toScreen ? 1 : 0) | (out.toneMapping ? 2 : 0) | (out.srgb ? 4 : 0) | (contrast ? 8 : 0) |
                    (noise ? 16 : 0);
    auto& p = impl_->programs[key];
    if (!p) p = std::make_unique<gl::Program>(gl::fullscreenVertex(), fragment(out, contrast, noise));
    p->use();
    Renderer::bindTexture(0, input);
    glUniform1i(p->location("inputBuffer"), 0);
    glUniform1f(p->location("toneMappingExposure"), out.exposure);
    glUniform1f(p->location("brightness"), desc_.brightness);
    glUniform1f(p->location("contrast"), desc_.contrast);
    glUniform1f(p->location("noiseOpacity"), desc_.noiseOpacity);
    glUniform1f(p->location("time"), float(time_));
    glUniform2f(p->location("resolution"), float(width), float(height));
    renderer.drawFullscreen();
}

} // namespace render
