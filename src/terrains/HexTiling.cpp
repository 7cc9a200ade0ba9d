#include "src/terrains/HexTiling.hpp"

#include <string>

namespace game {

std::string_view hexTilingGlsl() {
    // Weights: barycentric^7 times a luminance fall-off (contrast 0.6), normalised; a gain other
    // than 0.5 sharpens (above) or softens (below) the transitions. Derivatives for the samples are
    // those of st turned with each vertex's rotation: sampling the turned coordinates with their
    // own derivatives would pick a coarse mip level along the tile seams, where they jump.
    static const std::string code = R"(
const float HEX_PI = 3.14159265358979;
const float HEX_TWO_SQRT3 = 3.46410161513775;
void hexTriangle(vec2 st, out vec3 w, out vec2 q1, out vec2 q2, out vec2 q3) {
    vec2 s = st * HEX_TWO_SQRT3;
    vec2 skewed = vec2(s.x - 0.57735027 * s.y, 1.15470054 * s.y);
    vec2 base = floor(skewed);
    vec2 f = skewed - base;
    float fz = 1.0 - f.x - f.y;
    float u = fz <= 0.0 ? 1.0 : 0.0;
    float sgn = 2.0 * u - 1.0;
    w = vec3(-fz * sgn, u - f.y * sgn, u - f.x * sgn);
    q1 = base + vec2(u, u);
    q2 = base + vec2(u, 1.0 - u);
    q3 = base + vec2(1.0 - u, u);
}
mat2 hexRotation(vec2 q, float strength) {
    float a = abs(q.x * q.y) + abs(q.x + q.y) + HEX_PI;
    a = mod(a, 2.0 * HEX_PI);
    if (a > HEX_PI) a -= 2.0 * HEX_PI;
    a *= strength;
    float c = cos(a), s = sin(a);
    return mat2(c, -s, s, c);
}
vec2 hexCentre(vec2 q) {
    return vec2(q.x + 0.5 * q.y, 0.8660254 * q.y) / HEX_TWO_SQRT3;
}
vec2 hexOffset(vec2 q) {
    return fract(sin(vec2(127.1 * q.x + 311.7 * q.y, 269.5 * q.x + 183.3 * q.y)) * 43758.5453);
}
float hexGain(float x, float k) {
    x = clamp(x, 0.0, 1.0);
    return x < 0.5 ? 0.5 * pow(2.0 * x, k) : 1.0 - 0.5 * pow(2.0 - 2.0 * x, k);
}
vec3 hexBlendWeights(vec3 w, vec3 luminance, float gain) {
    vec3 d = 1.0 + (luminance - 1.0) * 0.6;
    vec3 w2 = w * w;
    vec3 W = d * (w2 * w2 * w2 * w);
    W /= (W.x + W.y + W.z);
    if (gain != 0.5) {
        float k = log(1.0 - gain) / log(0.5);
        W = vec3(hexGain(W.x, k), hexGain(W.y, k), hexGain(W.z, k));
        W /= (W.x + W.y + W.z);
    }
    return W;
}
vec4 hexVertexSample(sampler2D tex, vec2 st, vec2 q, float strength, vec2 dx, vec2 dy) {
    mat2 R = hexRotation(q, strength);
    vec2 c = hexCentre(q);
    return textureGrad(tex, R * (st - c) + c + hexOffset(q), R * dx, R * dy);
}
vec4 hexTileSample(sampler2D tex, vec2 st, float strength, float gain) {
    vec3 w;
    vec2 q1, q2, q3;
    hexTriangle(st, w, q1, q2, q3);
    vec2 dx = dFdx(st), dy = dFdy(st);
    vec4 c1 = hexVertexSample(tex, st, q1, strength, dx, dy);
    vec4 c2 = hexVertexSample(tex, st, q2, strength, dx, dy);
    vec4 c3 = hexVertexSample(tex, st, q3, strength, dx, dy);
    const vec3 lumaWeights = vec3(0.299, 0.587, 0.114);
    vec3 W = hexBlendWeights(w, vec3(dot(c1.rgb, lumaWeights), dot(c2.rgb, lumaWeights), dot(c3.rgb, lumaWeights)), gain);
    return W.x * c1 + W.y * c2 + W.z * c3;
}
)";
    return code;
}

std::shared_ptr<render::StandardMaterial> createHexTilingMaterial(double size, double hexSize,
                                                                   std::shared_ptr<render::Texture> map) {
    (void)size;  // our textures carry no repeat of their own; st below sets the tiling
    if (map) {
        auto& d = map->edit();
        d.srgb = true;
        d.wrapS = d.wrapT = render::Wrap::Repeat;
    }
    auto material = std::make_shared<render::StandardMaterial>();
    material->map = map;
    material->roughness = 1;
    material->metalness = 0;
    const float h = float(hexSize);
    material->hooks.key = "hexTiling";
    material->hooks.declarations = std::string(hexTilingGlsl()) + "uniform sampler2D hexMap;\nuniform float hexSize;\n";
    // Gain 0.5: the weights go through unchanged.
    material->hooks.diffuseColor = "    diffuseColor = hexTileSample(hexMap, vUv * hexSize, 1.0, 0.5);\n";
    material->hooks.bind = [map, h](render::UniformSetter& u) {
        u.texture("hexMap", map);
        u.set("hexSize", h);
    };
    return material;
}

} // namespace game
