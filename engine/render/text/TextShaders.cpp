/*
 * Builds the vertex and fragment GLSL for distance-field text as strings, with the output
 * conversions chosen per variant.
 */
#include "engine/render/text/TextShaders.hpp"

namespace render::gl {

std::string textVertex() {
    return R"(#version 330 core
in vec3 position;
in vec2 uv;
uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
out vec2 vUv;
void main() {
    vUv = uv;
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4(position, 1.0);
}
)";
}

// At one texel per pixel fwidth(vUv) is (1, 1) with length 1.414, so halfPixel is 0.5 and alpha
// ramps from half a texel outside the outline to half a texel inside.
std::string textFragment(const OutputVariant& out) {
    std::string s = "#version 330 core\n" + outputFunctions();
    s += R"(
in vec2 vUv;  // atlas texels, so the atlas may grow without touching laid-out text
out vec4 fragColor;
uniform sampler2D atlas;
uniform vec3 diffuse;
uniform float opacity;
uniform float spread;
void main() {
    float sampled = texture(atlas, vUv / vec2(textureSize(atlas, 0))).r;
    float inside = (sampled - 0.5) * 2.0 * spread;  // texels from the outline, positive inside
    // Half a screen pixel, in texels: the edge is one pixel wide at any size on screen.
    float halfPixel = max(0.5 * 0.70710678 * length(fwidth(vUv)), 1e-4);
    float alpha = smoothstep(-halfPixel, halfPixel, inside) * opacity;
    if (alpha <= 0.001) discard;
    vec4 outColor = vec4(diffuse, alpha);
)";
    // Tone mapping works on linear colour, so it must come before the sRGB encoding.
    if (out.toneMapping) s += "    outColor.rgb = acesFilmicToneMapping(outColor.rgb);\n";
    if (out.srgb) s += "    outColor = sRGBTransferOETF(outColor);\n";
    // Closes the main() that the literal left open.
    s += "    fragColor = outColor;\n}\n";
    return s;
}

} // namespace render::gl
