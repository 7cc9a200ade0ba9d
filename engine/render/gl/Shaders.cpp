/*
 * Builds the GLSL text of the material, sky, depth and full-screen shaders by joining a version
 * line, #defines and fixed blocks. Features are settled while the text is built, so a variant
 * without a map or a light kind carries no code for it. The two stages of a program must be built
 * from matching settings, since their varyings meet by name and array size. The colour shaders of
 * the materials and the sky gather their result in outColor, which outputCode converts before it
 * goes to fragColor.
 */
#include "engine/render/gl/Shaders.hpp"

namespace render::gl {

namespace {

// GLSL wants #version ahead of every other directive, so each source starts with this string.
const char* kHeader = "#version 330 core\n";

// As preprocessor numbers the counts can both size arrays and cut out whole blocks at zero, which
// matters because GLSL has no arrays of size 0. Shadow i belongs to directional light i, so the
// lights with shadows must come first: 3 directional and 1 shadow means that only light 0 is
// shadowed.
std::string defines(const LightCounts& l) {
    return "#define NUM_DIR_LIGHTS " + std::to_string(l.directional) + "\n#define NUM_DIR_SHADOWS " +
           std::to_string(l.shadows) + "\n#define NUM_POINT_LIGHTS " + std::to_string(l.point) +
           "\n#define NUM_HEMI_LIGHTS " + std::to_string(l.hemisphere) + "\n";
}

const char* kOutputFunctions = R"(
uniform float toneMappingExposure;
vec3 acesFilmicToneMapping(vec3 color) {
    const mat3 ACESInputMat = mat3(vec3(0.59719, 0.07600, 0.02840), vec3(0.35458, 0.90834, 0.13383),
                                   vec3(0.04823, 0.01566, 0.83777));
    const mat3 ACESOutputMat = mat3(vec3(1.60475, -0.10208, -0.00327), vec3(-0.53108, 1.10813, -0.07276),
                                    vec3(-0.07367, -0.00605, 1.07602));
    color *= toneMappingExposure / 0.6;
    color = ACESInputMat * color;
    vec3 a = color * (color + 0.0245786) - 0.000090537;
    vec3 b = color * (0.983729 * color + 0.4329510) + 0.238081;
    color = ACESOutputMat * (a / b);
    return clamp(color, 0.0, 1.0);
}
vec4 sRGBTransferOETF(vec4 value) {
    return vec4(mix(pow(value.rgb, vec3(0.41666)) * 1.055 - vec3(0.055), value.rgb * 12.92,
                    vec3(lessThanEqual(value.rgb, vec3(0.0031308)))), value.a);
}
)";

// Tone mapping comes first because it works on linear light and leaves the 0..1 range that the
// sRGB curve expects. The lines are pasted into a main that must already have a vec4 named
// outColor; with both flags off they add nothing and the linear colour is written.
std::string outputCode(const OutputVariant& out) {
    std::string s;
    if (out.toneMapping) s += "    outColor.rgb = acesFilmicToneMapping(outColor.rgb);\n";
    if (out.srgb) s += "    outColor = sRGBTransferOETF(outColor);\n";
    return s;
}

// Per-copy attributes and the model matrix of the vertex: the node's times the copy's.
const char* kInstancing = R"(
#ifdef USE_INSTANCING
in mat4 instanceMatrix;
in vec3 instanceColor;
#define MODEL_MATRIX (modelMatrix * instanceMatrix)
#else
#define MODEL_MATRIX modelMatrix
#endif
)";

// This has to stand before kInstancing in the source, whose #ifdef is decided at the point where
// it is read.
std::string instancingDefine(bool instancing) { return instancing ? "#define USE_INSTANCING\n" : ""; }

} // namespace

std::string outputFunctions() { return kOutputFunctions; }

// Shading works in view space, so the position and normal leave here in that space; the world
// position serves the shadow lookup and is also passed on to the fragment stage.
std::string standardVertex(const StandardVariant& v) {
    std::string s = kHeader + defines(v.lights) + instancingDefine(v.instancing) + kInstancing;
    // A copy's normal goes through the inverse transpose of its own matrix before normalMatrix, or
    // uneven scaling would tilt it: a copy stretched by 2 along x turns the direction (1, 1, 0)
    // into (0.5, 1, 0), still square to the stretched surface. For shadows the point is first
    // moved along the world normal by the light's normal bias, which keeps a surface from
    // shadowing itself.
    s += R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
in vec3 color;
uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
uniform mat3 normalMatrix;
out vec3 vViewPosition;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorldPosition;
out vec3 vColor;
out vec3 vInstanceColor;
#if NUM_DIR_SHADOWS > 0
uniform mat4 directionalShadowMatrix[NUM_DIR_SHADOWS];
uniform float directionalShadowNormalBias[NUM_DIR_SHADOWS];
out vec4 vDirectionalShadowCoord[NUM_DIR_SHADOWS];
#endif
void main() {
    mat4 model = MODEL_MATRIX;
    vec4 world = model * vec4(position, 1.0);
    vWorldPosition = world.xyz;
    vec4 viewPos = viewMatrix * world;
    vViewPosition = viewPos.xyz;
#ifdef USE_INSTANCING
    vNormal = normalize(normalMatrix * (transpose(inverse(mat3(instanceMatrix))) * normal));
    vInstanceColor = instanceColor;
#else
    vNormal = normalize(normalMatrix * normal);
    vInstanceColor = vec3(1.0);
#endif
    vUv = uv;
    vColor = color;
#if NUM_DIR_SHADOWS > 0
    vec3 worldNormal = normalize(mat3(model) * normal);
    for (int i = 0; i < NUM_DIR_SHADOWS; ++i)
        vDirectionalShadowCoord[i] = directionalShadowMatrix[i] * vec4(world.xyz + worldNormal * directionalShadowNormalBias[i], 1.0);
#endif
    gl_Position = projectionMatrix * viewPos;
}
)";
    return s;
}

// The hooks are pasted in at three fixed places: declarations ahead of main, the diffuse hook once
// the base colour is complete, and the normal hook just before lighting. With aoMap set,
// aoInNormalAlpha also needs normalMap, because the occlusion is then read from normalTexel, which
// exists only in that variant.
std::string standardFragment(const StandardVariant& v, const OutputVariant& out) {
    std::string s = kHeader + defines(v.lights) + instancingDefine(v.instancing);
    if (v.map) s += "#define USE_MAP\n";
    if (v.normalMap) s += "#define USE_NORMALMAP\n";
    if (v.aoMap) s += "#define USE_AOMAP\n";
    if (v.aoInNormalAlpha) s += "#define AO_IN_NORMAL_ALPHA\n";
    if (v.emissiveMap) s += "#define USE_EMISSIVEMAP\n";
    if (v.flatShading) s += "#define FLAT_SHADED\n";
    if (v.doubleSided) s += "#define DOUBLE_SIDED\n";
    if (v.vertexColors) s += "#define USE_COLOR\n";
    // For a back-side material the sign mirrors the x and y of the normal map and leaves z: with
    // normalScale 1, (0.3, 0.1, 0.9) becomes (-0.3, -0.1, 0.9).
    s += "#define NORMAL_SIGN " + std::string(v.backSide ? "-1.0" : "1.0") + "\n";
    s += kOutputFunctions;
    // Samplers are declared only for the maps in use. Occlusion packed in the normal map's alpha
    // needs no sampler of its own.
    s += R"(
#define PI 3.141592653589793
#define RECIPROCAL_PI 0.3183098861837907
in vec3 vViewPosition;
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorldPosition;
in vec3 vColor;
in vec3 vInstanceColor;
out vec4 fragColor;
uniform mat4 viewMatrix;
uniform bool isOrthographic;
uniform vec3 diffuse;
uniform float opacity;
uniform vec3 emissive;
uniform float roughness;
uniform float metalness;
uniform vec2 normalScale;
uniform float aoMapIntensity;
#ifdef USE_MAP
uniform sampler2D map;
#endif
#ifdef USE_NORMALMAP
uniform sampler2D normalMap;
#endif
#if defined(USE_AOMAP) && !defined(AO_IN_NORMAL_ALPHA)
uniform sampler2D aoMap;
#endif
#ifdef USE_EMISSIVEMAP
uniform sampler2D emissiveMap;
#endif
#if NUM_DIR_LIGHTS > 0
uniform vec3 directionalLightDirection[NUM_DIR_LIGHTS];
uniform vec3 directionalLightColor[NUM_DIR_LIGHTS];
#endif
#if NUM_POINT_LIGHTS > 0
// NUM_POINT_LIGHTS slots, of which the first pointLightCount are lit this frame.
uniform int pointLightCount;
uniform vec3 pointLightPosition[NUM_POINT_LIGHTS];
uniform vec3 pointLightColor[NUM_POINT_LIGHTS];
uniform float pointLightDistance[NUM_POINT_LIGHTS];
uniform float pointLightDecay[NUM_POINT_LIGHTS];
#endif
#if NUM_HEMI_LIGHTS > 0
uniform vec3 hemisphereLightDirection[NUM_HEMI_LIGHTS];
uniform vec3 hemisphereLightSkyColor[NUM_HEMI_LIGHTS];
uniform vec3 hemisphereLightGroundColor[NUM_HEMI_LIGHTS];
#endif
#if NUM_DIR_SHADOWS > 0
in vec4 vDirectionalShadowCoord[NUM_DIR_SHADOWS];
uniform float directionalShadowBias[NUM_DIR_SHADOWS];
uniform vec2 directionalShadowMapSize[NUM_DIR_SHADOWS];
#endif
)";
    // GLSL 3.30 allows only constant indices into sampler arrays, and a loop counter is not one,
    // so each shadow map gets its own numbered sampler.
    for (int i = 0; i < v.lights.shadows; ++i)
        s += "uniform sampler2DShadow directionalShadowMap" + std::to_string(i) + ";\n";
    // With f = 0.25 the texel weights on an axis are 0.75, 1, 1, 0.25; the pairs weigh 1.75 and
    // 1.25, so an axis sums to 3 and both axes to the divisor 9. Points outside the map or past
    // its far depth count as lit. The floor of 1e-6 in V_GGX_SmithCorrelated avoids dividing by
    // zero when light and view both graze the surface. In tangentFrame, constant texture
    // coordinates give det 0 and so zero tangents, which leaves the surface normal in place.
    s += R"(
float pow2(float x) { return x * x; }
// Soft PCF over the 4 x 4 texels around the point, weighted (1 - f, 1, 1, f) on each axis and
// divided by 9 (a 3 x 3 box of bilinear comparisons). The comparison texture filters linearly, so
// each pair of texels on an axis is one bilinear tap placed to give the pair its two weights:
// 4 taps instead of 16 single comparisons, with the same result.
float softShadow(sampler2DShadow map, vec2 size, float bias, vec4 coord) {
    vec3 c = coord.xyz / coord.w;
    float z = c.z + bias;
    if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0 || z > 1.0) return 1.0;
    vec2 t = c.xy * size;
    vec2 f = fract(t + 0.5);
    vec2 base = t - f;                    // centre of the lower bilinear texel, texel units
    vec2 wA = 2.0 - f, wB = 1.0 + f;      // weights of the pairs (-1, 0) and (1, 2)
    vec2 pA = base - 1.0 + 1.0 / wA;      // offsets inside each pair that give its weights
    vec2 pB = base + 1.0 + f / wB;
    float sum = wA.x * wA.y * texture(map, vec3(vec2(pA.x, pA.y) / size, z))
              + wB.x * wA.y * texture(map, vec3(vec2(pB.x, pA.y) / size, z))
              + wA.x * wB.y * texture(map, vec3(vec2(pA.x, pB.y) / size, z))
              + wB.x * wB.y * texture(map, vec3(vec2(pB.x, pB.y) / size, z));
    return sum / 9.0;
}
vec3 F_Schlick(vec3 f0, float f90, float dotVH) {
    float fresnel = exp2((-5.55473 * dotVH - 6.98316) * dotVH);
    return f0 * (1.0 - fresnel) + (f90 * fresnel);
}
float V_GGX_SmithCorrelated(float alpha, float dotNL, float dotNV) {
    float a2 = pow2(alpha);
    float gv = dotNL * sqrt(a2 + (1.0 - a2) * pow2(dotNV));
    float gl = dotNV * sqrt(a2 + (1.0 - a2) * pow2(dotNL));
    return 0.5 / max(gv + gl, 1e-6);
}
float D_GGX(float alpha, float dotNH) {
    float a2 = pow2(alpha);
    float denom = pow2(dotNH) * (a2 - 1.0) + 1.0;
    return RECIPROCAL_PI * a2 / pow2(denom);
}
vec3 directSpecular(vec3 L, vec3 V, vec3 N, vec3 f0, float r) {
    vec3 H = normalize(L + V);
    float dotNL = clamp(dot(N, L), 0.0, 1.0);
    float dotNV = clamp(dot(N, V), 0.0, 1.0);
    float dotNH = clamp(dot(N, H), 0.0, 1.0);
    float dotVH = clamp(dot(V, H), 0.0, 1.0);
    float alpha = r * r;
    return F_Schlick(f0, 1.0, dotVH) * V_GGX_SmithCorrelated(alpha, dotNL, dotNV) * D_GGX(alpha, dotNH);
}
#ifdef USE_NORMALMAP
mat3 tangentFrame(vec3 eyePos, vec3 surfNorm, vec2 mapUv, float faceDirection) {
    vec3 q0 = dFdx(eyePos), q1 = dFdy(eyePos);
    vec2 st0 = dFdx(mapUv), st1 = dFdy(mapUv);
    vec3 N = surfNorm;
    vec3 q1perp = cross(q1, N), q0perp = cross(N, q0);
    vec3 T = q1perp * st0.x + q0perp * st1.x;
    vec3 B = q1perp * st0.y + q0perp * st1.y;
    float det = max(dot(T, T), dot(B, B));
    float scale = (det == 0.0) ? 0.0 : inversesqrt(det);
    return mat3(T * scale * faceDirection, B * scale * faceDirection, N);
}
#endif
)";
    // Placed after the uniforms and helper functions, so hook code can use them, and before main,
    // so the other hooks can use what it declares.
    s += v.hookDeclarations;
    s += R"(
void main() {
    vec4 diffuseColor = vec4(diffuse, opacity);
#ifdef USE_MAP
    diffuseColor *= texture(map, vUv);
#endif
#ifdef USE_COLOR
    diffuseColor.rgb *= vColor;
#endif
#ifdef USE_INSTANCING
    diffuseColor.rgb *= vInstanceColor;
#endif
)";
    // At this point diffuseColor holds the material colour times map, vertex and copy colours, and
    // its alpha becomes the output alpha. The hook shares main's scope: a local it declares must
    // not take a name declared further down, such as normal, r or V.
    s += v.hookDiffuse;
    // The flat normal comes from screen derivatives of the view position and so already faces the
    // viewer; only the smooth normal has to be flipped on back faces of a double-sided material.
    // The tangents follow the same split through faceDirection. nonPerturbedNormal keeps the
    // normal from before the map for the roughness step below.
    s += R"(
    float faceDirection = gl_FrontFacing ? 1.0 : -1.0;
#ifdef FLAT_SHADED
    vec3 normal = normalize(cross(dFdx(vViewPosition), dFdy(vViewPosition)));
#else
    vec3 normal = normalize(vNormal);
#ifdef DOUBLE_SIDED
    normal *= faceDirection;
#endif
#endif
    vec3 nonPerturbedNormal = normal;
#ifdef USE_NORMALMAP
    vec4 normalTexel = texture(normalMap, vUv);
    vec3 mapN = normalTexel.xyz * 2.0 - 1.0;
    mapN.xy *= normalScale * NORMAL_SIGN;
#if defined(DOUBLE_SIDED) && !defined(FLAT_SHADED)
    mat3 tbn = tangentFrame(-vViewPosition, normal, vUv, faceDirection);
#else
    mat3 tbn = tangentFrame(-vViewPosition, normal, vUv, 1.0);
#endif
    normal = normalize(tbn * mapN);
#endif
)";
    // Lighting reads whatever `normal` this hook leaves, so it should stay unit length. The
    // roughness widening uses nonPerturbedNormal and does not notice a change to `normal`.
    s += v.hookNormal;
    // Roughness has a floor of 0.0525 and grows where the normal turns quickly between pixels,
    // which calms sparkling highlights: roughness 0.02 with a change of 0.1 gives 0.1525. Full
    // metalness removes the diffuse part and takes the reflectance from the base colour. The text
    // stops inside the directional loop, which stays open for the shadow lines that follow.
    s += R"(
#ifdef FLAT_SHADED
    // The face normal does not vary across a triangle: its derivatives are zero.
    float geometryRoughness = 0.0;
#else
    vec3 dxy = max(abs(dFdx(nonPerturbedNormal)), abs(dFdy(nonPerturbedNormal)));
    float geometryRoughness = max(max(dxy.x, dxy.y), dxy.z);
#endif
    float r = min(max(roughness, 0.0525) + geometryRoughness, 1.0);
    vec3 diffuseBase = diffuseColor.rgb * (1.0 - metalness);
    vec3 f0 = mix(vec3(0.04), diffuseColor.rgb, metalness);
    vec3 V = isOrthographic ? vec3(0.0, 0.0, 1.0) : normalize(-vViewPosition);
    vec3 directDiffuse = vec3(0.0), directSpec = vec3(0.0), indirectDiffuse = vec3(0.0);
#if NUM_DIR_LIGHTS > 0
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i) {
        vec3 L = directionalLightDirection[i];
        vec3 lightColor = directionalLightColor[i];
        float shadow = 1.0;
)";
    // One `if` per shadow map stands in for indexing by i; lights past the last shadow keep shadow
    // = 1.0. Without directional lights the surrounding #if removes these lines together with the
    // loop.
    for (int i = 0; i < v.lights.shadows; ++i) {
        const std::string k = std::to_string(i);
        s += "        if (i == " + k + ") shadow = softShadow(directionalShadowMap" + k +
             ", directionalShadowMapSize[" + k + "], directionalShadowBias[" + k + "], vDirectionalShadowCoord[" + k +
             "]);\n";
    }
    // Closes the directional loop and adds the other lights. The 0.01 floor caps point attenuation
    // at 100 close to the light. A distance above 0 fades the light to nothing there: halfway out
    // the factor is (1 - 0.5^4)^2, about 0.88. Hemisphere light blends from ground at w = 0 to sky
    // at w = 1, with a sideways normal halfway. Occlusion dims only this indirect part, not the
    // direct lights or the emission.
    s += R"(
        vec3 E = clamp(dot(normal, L), 0.0, 1.0) * lightColor * shadow;
        directSpec += E * directSpecular(L, V, normal, f0, r);
        directDiffuse += E * RECIPROCAL_PI * diffuseBase;
    }
#endif
#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i) {
        if (i >= pointLightCount) break;
        vec3 toLight = pointLightPosition[i] - vViewPosition;
        float d = length(toLight);
        vec3 L = normalize(toLight);
        float att = 1.0 / max(pow(d, pointLightDecay[i]), 0.01);
        if (pointLightDistance[i] > 0.0) att *= pow2(clamp(1.0 - pow(d / pointLightDistance[i], 4.0), 0.0, 1.0));
        vec3 E = clamp(dot(normal, L), 0.0, 1.0) * pointLightColor[i] * att;
        directSpec += E * directSpecular(L, V, normal, f0, r);
        directDiffuse += E * RECIPROCAL_PI * diffuseBase;
    }
#endif
#if NUM_HEMI_LIGHTS > 0
    for (int i = 0; i < NUM_HEMI_LIGHTS; ++i) {
        float w = 0.5 * dot(normal, hemisphereLightDirection[i]) + 0.5;
        indirectDiffuse += mix(hemisphereLightGroundColor[i], hemisphereLightSkyColor[i], w) * RECIPROCAL_PI * diffuseBase;
    }
#endif
#ifdef USE_AOMAP
#ifdef AO_IN_NORMAL_ALPHA
    float ao = (normalTexel.a - 1.0) * aoMapIntensity + 1.0;
#else
    float ao = (texture(aoMap, vUv).r - 1.0) * aoMapIntensity + 1.0;
#endif
    indirectDiffuse *= ao;
#endif
    vec3 totalEmissive = emissive;
#ifdef USE_EMISSIVEMAP
    totalEmissive *= texture(emissiveMap, vUv).rgb;
#endif
    vec4 outColor = vec4(directDiffuse + indirectDiffuse + directSpec + totalEmissive, diffuseColor.a);
)";
    s += outputCode(out);
    s += "    fragColor = outColor;\n}\n";
    return s;
}

// Copy and vertex colours are multiplied into the single varying vColor. The fragment stage reads
// it only under USE_COLOR, so an instanced draw needs basicFragment's vertexColors set even when
// the mesh has no colours of its own; here the flag means the mesh's colours alone.
std::string basicVertex(bool instancing, bool vertexColors) {
    return std::string(kHeader) + (vertexColors ? "#define USE_COLOR\n" : "") + instancingDefine(instancing) + kInstancing + R"(
in vec3 position;
in vec2 uv;
in vec3 color;
uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
out vec2 vUv;
out vec3 vColor;
void main() {
    vUv = uv;
#if defined(USE_INSTANCING) && defined(USE_COLOR)
    vColor = color * instanceColor;
#elif defined(USE_INSTANCING)
    vColor = instanceColor;
#else
    vColor = color;
#endif
    gl_Position = projectionMatrix * viewMatrix * MODEL_MATRIX * vec4(position, 1.0);
}
)";
}

std::string basicFragment(bool map, bool vertexColors, const OutputVariant& out) {
    std::string s = kHeader;
    if (map) s += "#define USE_MAP\n";
    // Per-copy colours reach the fragment as the vertex colour.
    if (vertexColors) s += "#define USE_COLOR\n";
    s += kOutputFunctions;
    // Unlit: the result is the material colour times the map and vColor, with opacity times the
    // map's alpha as its alpha.
    s += R"(
in vec2 vUv;
in vec3 vColor;
out vec4 fragColor;
uniform vec3 diffuse;
uniform float opacity;
#ifdef USE_MAP
uniform sampler2D map;
#endif
void main() {
    vec4 outColor = vec4(diffuse, opacity);
#ifdef USE_MAP
    outColor *= texture(map, vUv);
#endif
#ifdef USE_COLOR
    outColor.rgb *= vColor;
#endif
)";
    s += outputCode(out);
    s += "    fragColor = outColor;\n}\n";
    return s;
}

std::string skyVertex() {
    // Setting z to w puts the sky at depth 1 after the divide, so against a depth buffer cleared
    // to 1 it shows only if the depth test accepts equal values. Sunlight reaches zero once the
    // sun is about 92 degrees from `up`, just below the horizon. vSunfade is 1 for a sun at or
    // above y = 0 and falls below it, to about 0.37 at y = -450000, so the length of sunPosition
    // matters as well as its direction.
    return std::string(kHeader) + R"(
in vec3 position;
uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
uniform vec3 sunPosition;
uniform float rayleigh;
uniform float turbidity;
uniform float mieCoefficient;
uniform vec3 up;
out vec3 vWorldPosition;
out vec3 vSunDirection;
out float vSunfade;
out vec3 vBetaR;
out vec3 vBetaM;
out float vSunE;
const float e = 2.71828182845904523536028747135266249775724709369995957;
const float pi = 3.141592653589793238462643383279502884197169;
const vec3 totalRayleigh = vec3(5.804542996261093E-6, 1.3562911419845635E-5, 3.0265902468824876E-5);
const vec3 MieConst = vec3(1.8399918514433978E14, 2.7798023919660528E14, 4.0790479543861094E14);
const float cutoffAngle = 1.6110731556870734;
const float steepness = 1.5;
const float EE = 1000.0;
float sunIntensity(float zenithAngleCos) {
    zenithAngleCos = clamp(zenithAngleCos, -1.0, 1.0);
    return EE * max(0.0, 1.0 - pow(e, -((cutoffAngle - acos(zenithAngleCos)) / steepness)));
}
vec3 totalMie(float T) {
    float c = (0.2 * T) * 10E-18;
    return 0.434 * c * MieConst;
}
void main() {
    vec4 worldPosition = modelMatrix * vec4(position, 1.0);
    vWorldPosition = worldPosition.xyz;
    gl_Position = projectionMatrix * viewMatrix * worldPosition;
    gl_Position.z = gl_Position.w;  // on the far plane
    vSunDirection = normalize(sunPosition);
    vSunE = sunIntensity(dot(vSunDirection, up));
    vSunfade = 1.0 - clamp(1.0 - exp(sunPosition.y / 450000.0), 0.0, 1.0);
    float rayleighCoefficient = rayleigh - (1.0 * (1.0 - vSunfade));
    vBetaR = totalRayleigh * rayleighCoefficient;
    vBetaM = totalMie(turbidity) * mieCoefficient;
}
)";
}

std::string skyFragment(const OutputVariant& out) {
    std::string s = kHeader;
    s += kOutputFunctions;
    // Directions below the horizon are treated as lying on it. The path through the air grows from
    // about 1 zenith length overhead to about 36 at the horizon, and Fex is the share of light
    // that survives it. The scattering terms are divided by vBetaR + vBetaM, so that sum must not
    // be zero in any channel. The sun disc gets a soft edge only 0.00002 wide in cosine. The last
    // power depends on vSunfade: 1/2.4 by day, moving towards 1/1.2 as the sun sinks.
    s += R"(
in vec3 vWorldPosition;
in vec3 vSunDirection;
in float vSunfade;
in vec3 vBetaR;
in vec3 vBetaM;
in float vSunE;
out vec4 fragColor;
uniform float mieDirectionalG;
uniform vec3 up;
uniform vec3 skyOrigin;
const float pi = 3.141592653589793238462643383279502884197169;
const float rayleighZenithLength = 8.4E3;
const float mieZenithLength = 1.25E3;
const float sunAngularDiameterCos = 0.999956676946448443553574619906976478926848692873900859324;
const float THREE_OVER_SIXTEENPI = 0.05968310365946075;
const float ONE_OVER_FOURPI = 0.07957747154594767;
float rayleighPhase(float cosTheta) { return THREE_OVER_SIXTEENPI * (1.0 + pow(cosTheta, 2.0)); }
float hgPhase(float cosTheta, float g) {
    float g2 = pow(g, 2.0);
    float inverse = 1.0 / pow(1.0 - 2.0 * g * cosTheta + g2, 1.5);
    return ONE_OVER_FOURPI * ((1.0 - g2) * inverse);
}
void main() {
    vec3 direction = normalize(vWorldPosition - skyOrigin);
    float zenithAngle = acos(max(0.0, dot(up, direction)));
    float inverse = 1.0 / (cos(zenithAngle) + 0.15 * pow(93.885 - ((zenithAngle * 180.0) / pi), -1.253));
    float sR = rayleighZenithLength * inverse;
    float sM = mieZenithLength * inverse;
    vec3 Fex = exp(-(vBetaR * sR + vBetaM * sM));
    float cosTheta = dot(direction, vSunDirection);
    float rPhase = rayleighPhase(cosTheta * 0.5 + 0.5);
    vec3 betaRTheta = vBetaR * rPhase;
    float mPhase = hgPhase(cosTheta, mieDirectionalG);
    vec3 betaMTheta = vBetaM * mPhase;
    vec3 Lin = pow(vSunE * ((betaRTheta + betaMTheta) / (vBetaR + vBetaM)) * (1.0 - Fex), vec3(1.5));
    Lin *= mix(vec3(1.0), pow(vSunE * ((betaRTheta + betaMTheta) / (vBetaR + vBetaM)) * Fex, vec3(1.0 / 2.0)),
               clamp(pow(1.0 - dot(up, vSunDirection), 5.0), 0.0, 1.0));
    vec3 L0 = vec3(0.1) * Fex;
    float sundisk = smoothstep(sunAngularDiameterCos, sunAngularDiameterCos + 0.00002, cosTheta);
    L0 += (vSunE * 19000.0 * Fex) * sundisk;
    vec3 texColor = (Lin + L0) * 0.04 + vec3(0.0, 0.0003, 0.00075);
    vec3 retColor = pow(texColor, vec3(1.0 / (1.2 + (1.2 * vSunfade))));
    vec4 outColor = vec4(retColor, 1.0);
)";
    s += outputCode(out);
    s += "    fragColor = outColor;\n}\n";
    return s;
}

std::string depthVertex(bool instancing) {
    // Shares MODEL_MATRIX with the colour shaders, so a copy's depth lands where the copy is
    // drawn.
    return std::string(kHeader) + instancingDefine(instancing) + kInstancing + R"(
in vec3 position;
uniform mat4 modelMatrix;
uniform mat4 viewProjection;
void main() { gl_Position = viewProjection * MODEL_MATRIX * vec4(position, 1.0); }
)";
}

// An empty main is enough, since the rasteriser writes depth by itself; no colour output is
// declared, so this suits a depth-only target.
std::string depthFragment() {
    return std::string(kHeader) + "void main() {}\n";
}

std::string fullscreenVertex() {
    // Three vertices without any attributes make one triangle over the whole screen: ids 0, 1, 2
    // give p = (0, 0), (2, 0), (0, 2) and corners (-1, -1), (3, -1), (-1, 3). The visible part has
    // vUv from 0 to 1, and no diagonal seam crosses it. The core profile still needs a vertex
    // array bound for the draw.
    return std::string(kHeader) + R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

} // namespace render::gl
