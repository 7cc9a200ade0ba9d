/*
 * Supplies the GLSL program for distance-field text and fills its uniforms from a material. The
 * vertex stage passes atlas texel coordinates through, and the fragment stage turns the sampled
 * distance into coverage, then applies the output conversions its variant asks for. TextMaterial
 * objects share one family object, so what differs between texts travels as uniforms.
 */
#include "engine/render/text/TextMaterial.hpp"

#include "engine/render/gl/Shaders.hpp"

namespace render {

namespace {

class TextProgram final : public ProgramFamily {
public:
    const char* name() const override { return "text"; }

    std::string vertexSource() const override {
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

    // The literal leaves main() open, so the optional conversions and the closing brace must be
    // appended after it. With spread 4, a sample of 0.75 gives inside = 0.25 * 2 * 4 = 2 texels.
    std::string fragmentSource(bool toneMapping, bool srgb) const override {
        std::string s = "#version 330 core\n" + gl::outputFunctions();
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
        if (toneMapping) s += "    outColor.rgb = acesFilmicToneMapping(outColor.rgb);\n";
        if (srgb) s += "    outColor = sRGBTransferOETF(outColor);\n";
        s += "    fragColor = outColor;\n}\n";
        return s;
    }

    // The cast holds because TextMaterial::programFamily() is what hands this family out.
    void setUniforms(const Material& mat, UniformSetter& u) const override {
        const auto& t = static_cast<const TextMaterial&>(mat);
        u.set("diffuse", t.color);
        u.set("spread", t.spread);
        // Bound even when empty, so the sampler never reads a texture left by an earlier draw.
        u.texture("atlas", t.atlas);
    }
};

} // namespace

// The static gives one address for the whole run, so the pointer outlives the material.
const ProgramFamily* TextMaterial::programFamily() const {
    static const TextProgram family;
    return &family;
}

} // namespace render
