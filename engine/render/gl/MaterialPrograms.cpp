/*
 * Chooses, compiles and feeds the shader program a material is drawn with. The material, the
 * frame's lights and the output settings are boiled down to a key, and each key is compiled at
 * most once while its entry stays in the map; a failed build is kept as a null entry and drawn
 * with a flat fallback program. Uniforms are written with plain glUniform calls, which act on the
 * program in use, so the chosen program must be current before lights and material values are
 * sent. Texture units are split by fixed ranges shared between the two setters: material maps from
 * 0, shadow maps from 4, hook textures from 8.
 */
#include "engine/render/gl/MaterialPrograms.hpp"

#include "engine/render/gl/PointLightChoice.hpp"

#include <glm/gtc/type_ptr.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

namespace render::gl {

namespace {

// A standard material binds at most four maps, units 0 to 3, so shadow maps start right after
// them. Shadow i uses unit 4 + i, which leaves room for four shadows before kHookUnit.
constexpr int kShadowUnit = 4;
constexpr int kHookUnit = 8;

// Lets hooks and program families set uniforms by name without touching GL. It holds a reference
// to the program, so it is made on the stack for one call and must not be kept by the code it is
// handed to.
class ProgramUniforms final : public UniformSetter {
public:
    ProgramUniforms(Program& p, std::function<void(int, const std::shared_ptr<Texture>&)> bindTex, int firstUnit)
        : p_(p), bindTex_(std::move(bindTex)), unit_(firstUnit) {}
    void set(const char* n, float v) override { glUniform1f(p_.location(n), v); }
    void set(const char* n, glm::vec2 v) override { glUniform2fv(p_.location(n), 1, glm::value_ptr(v)); }
    void set(const char* n, glm::vec3 v) override { glUniform3fv(p_.location(n), 1, glm::value_ptr(v)); }
    void set(const char* n, glm::vec4 v) override { glUniform4fv(p_.location(n), 1, glm::value_ptr(v)); }
    void set(const char* n, const glm::mat4& v) override {
        glUniformMatrix4fv(p_.location(n), 1, GL_FALSE, glm::value_ptr(v));
    }
    void set(const char* n, int v) override { glUniform1i(p_.location(n), v); }
    // Units are given out in call order: starting from 8, the first texture gets 8 and the second
    // 9. A null texture still uses up its unit, so later ones keep their places whether or not an
    // earlier one is set.
    void texture(const char* n, const std::shared_ptr<Texture>& t) override {
        bindTex_(unit_, t);
        glUniform1i(p_.location(n), unit_);
        ++unit_;
    }

private:
    Program& p_;
    std::function<void(int, const std::shared_ptr<Texture>&)> bindTex_;
    int unit_;
};

// The shifted seed makes the result depend on order, so swapping two light counts normally gives
// another hash.
void combine(std::size_t& seed, std::size_t v) { seed ^= v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

// The colour is printed with one decimal so that it reads as float literals in GLSL, and is
// written straight into the source. The fragment stage thus needs no uniform or texture from the
// material that failed.
std::string fallbackFragment() {
    char colour[96];
    std::snprintf(colour, sizeof colour, "fragColor = vec4(%.1f, %.1f, %.1f, 1.0);", double(MaterialPrograms::kFallbackColor[0]),
                  double(MaterialPrograms::kFallbackColor[1]), double(MaterialPrograms::kFallbackColor[2]));
    return std::string("#version 330 core\nout vec4 fragColor;\nvoid main() { ") + colour + " }\n";
}

// Features are read from the key and not from the material, so the source can differ only where
// the key does. The hook texts are the exception, as the key holds just their hash. A new shader
// feature has to be added to the key, its hash, select() and here.
StandardVariant standardVariant(const StandardMaterial& s, const ProgramKey& key) {
    StandardVariant v;
    v.lights = key.lights;
    v.map = key.map;
    v.normalMap = key.normalMap;
    v.aoMap = key.aoMap;
    v.emissiveMap = key.emissiveMap;
    v.aoInNormalAlpha = key.aoInNormalAlpha;
    v.flatShading = key.flatShading;
    v.doubleSided = key.doubleSided;
    v.backSide = key.backSide;
    v.vertexColors = key.vertexColors;
    v.instancing = key.instancing;
    v.hookDeclarations = s.hooks.declarations;
    v.hookDiffuse = s.hooks.diffuseColor;
    v.hookNormal = s.hooks.normal;
    return v;
}

} // namespace

// Equality decides a match in the map, so a field left out here would cost collisions but not give
// a wrong program.
std::size_t ProgramKeyHash::operator()(const ProgramKey& k) const {
    std::size_t h = std::size_t(k.kind);
    const int counts[] = {k.lights.directional, k.lights.shadows, k.lights.point, k.lights.hemisphere};
    for (int c : counts) combine(h, std::size_t(c));
    const bool flags[] = {k.toneMapping, k.srgb, k.map, k.normalMap, k.aoMap, k.emissiveMap, k.aoInNormalAlpha,
                          k.flatShading, k.doubleSided, k.backSide, k.vertexColors, k.instancing};
    // Packs the twelve flags into one number, the first flag in the highest bit: toneMapping and
    // srgb alone give 2048 + 1024 = 3072.
    std::size_t bits = 0;
    for (bool f : flags) bits = (bits << 1) | std::size_t(f);
    combine(h, bits);
    combine(h, k.hooks);
    // Families count by address: two family objects with the same sources get separate programs.
    combine(h, std::hash<const void*>()(k.family));
    return h;
}

// Only the three source texts count, so materials with equal texts share a program whatever their
// hooks.key says; that string serves the error log. The lowest bit is given up to keep 0 free:
// hashes 6 and 7 both become 7.
std::size_t hashHooks(const ShaderHooks& hooks) {
    if (hooks.declarations.empty() && hooks.diffuseColor.empty() && hooks.normal.empty()) return 0;
    std::hash<std::string_view> hash;
    std::size_t h = hash(hooks.declarations);
    combine(h, hash(hooks.diffuseColor));
    combine(h, hash(hooks.normal));
    return h | 1;  // never 0, which stands for no hooks
}

// Key fields that a kind does not use stay at their defaults, so a change in the lights or in
// receiveShadow does not split the programs of basic, line, sky or custom materials.
Program& MaterialPrograms::select(const Material& mat, const FrameLights& lights, const OutputVariant& out,
                                  bool receiveShadow, bool instancing) {
    ProgramKey key;
    key.kind = mat.kind();
    key.instancing = instancing;
    key.toneMapping = out.toneMapping;
    key.srgb = out.srgb;
    switch (mat.kind()) {
    case MaterialKind::Standard: {
        const auto& s = static_cast<const StandardMaterial&>(mat);
        // Meshes that receive no shadow get a shader without the shadow lookups.
        // Point lights take the fixed slots whatever their number: one program with and one without.
        key.lights = {int(lights.directional.size()), receiveShadow ? lights.shadows : 0,
                      lights.point.empty() ? 0 : int(kMaxPointLights), int(lights.hemisphere.size())};
        key.map = bool(s.map);
        key.normalMap = bool(s.normalMap);
        // The flag counts only when there is a normal map. It then turns aoMap on even if s.aoMap
        // is null, and setMaterialUniforms repeats the same test to leave a separate aoMap
        // unbound; the two must stay in step.
        key.aoInNormalAlpha = s.aoInNormalAlpha && s.normalMap;
        key.aoMap = key.aoInNormalAlpha || bool(s.aoMap);
        key.emissiveMap = bool(s.emissiveMap);
        key.flatShading = s.flatShading;
        key.doubleSided = s.side == Side::Double;
        key.backSide = s.side == Side::Back;
        key.vertexColors = s.vertexColors;
        key.hooks = hashHooks(s.hooks);
        break;
    }
    case MaterialKind::Basic: {
        const auto& b = static_cast<const BasicMaterial&>(mat);
        key.map = bool(b.map);
        key.vertexColors = b.vertexColors;
        break;
    }
    case MaterialKind::Line:
        // Lines draw with the basic program.
        key.kind = MaterialKind::Basic;
        // A line material ends up with the same key as a basic one without a map and with equal
        // vertexColors, so they share a program.
        key.vertexColors = static_cast<const LineMaterial&>(mat).vertexColors;
        break;
    case MaterialKind::Custom: key.family = mat.programFamily(); break;
    case MaterialKind::Sky: break;
    }
    // A key found with a null program is one that failed before; it goes to the fallback without a
    // new compile or log line.
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second ? *it->second : fallback();
    return build(key, mat, out);
}

// Runs once for a key that select() did not find, and stores the outcome whether it worked or not.
// The reference returned stays valid when the map grows, because the map owns the program through
// a pointer.
Program& MaterialPrograms::build(const ProgramKey& key, const Material& mat, const OutputVariant& out) {
    std::unique_ptr<Program> p;
    switch (key.kind) {
    case MaterialKind::Standard: {
        const StandardVariant v = standardVariant(static_cast<const StandardMaterial&>(mat), key);
        p = std::make_unique<Program>(standardVertex(v), standardFragment(v, out));
        break;
    }
    case MaterialKind::Sky: p = std::make_unique<Program>(skyVertex(), skyFragment(out)); break;
    case MaterialKind::Custom:
        // A custom kind without its family is the material's own fault: drawn as a failed program.
        if (key.family)
            p = std::make_unique<Program>(key.family->vertexSource(), key.family->fragmentSource(out.toneMapping, out.srgb));
        else
            spdlog::error("A custom material names no program family");
        break;
    case MaterialKind::Basic:
    case MaterialKind::Line:
        // Instancing switches the fragment stage's colour input on even without vertex colours,
        // since every copy carries a colour of its own.
        p = std::make_unique<Program>(basicVertex(key.instancing, key.vertexColors),
                                      basicFragment(key.map, key.vertexColors || key.instancing, out));
        break;
    }
    if (!p || !p->valid()) {
        std::string label;
        if (mat.kind() == MaterialKind::Standard && !static_cast<const StandardMaterial&>(mat).hooks.key.empty())
            label = " with hooks " + static_cast<const StandardMaterial&>(mat).hooks.key;
        else if (key.family)
            label = std::string(" of family ") + key.family->name();
        // The compiler's message was logged by the program itself, just before this line.
        spdlog::error("Material program{} not built; its meshes are drawn in flat magenta", label);
        p.reset();  // remembered as failed: the same key is not compiled again every frame
    }
    auto& slot = programs_[key];
    slot = std::move(p);
    return slot ? *slot : fallback();
}

// Made on first need, then shared by all failed keys.
Program& MaterialPrograms::fallback() {
    if (!fallback_) fallback_ = std::make_unique<Program>(basicVertex(), fallbackFragment());
    return *fallback_;
}

// Light positions and directions are sent in view space, so `view` must be the camera the meshes
// are drawn with. Directional and hemisphere counts are not sent: they are fixed in the program by
// its key, so `lights` must be the set that select() was given.
void MaterialPrograms::setLightUniforms(Program& p, const FrameLights& lights, const glm::mat4& view) {
    char buffer[96];
    // Both helpers write into the one buffer, so a name must be used up before the next is made.
    // nm("pointLightColor", 2) gives pointLightColor[2], while plain("directionalShadowMap", 1)
    // gives directionalShadowMap1.
    auto nm = [&](const char* name, std::size_t i) {
        std::snprintf(buffer, sizeof buffer, "%s[%zu]", name, i);
        return static_cast<const char*>(buffer);
    };
    auto plain = [&](const char* name, std::size_t i) {
        std::snprintf(buffer, sizeof buffer, "%s%zu", name, i);
        return static_cast<const char*>(buffer);
    };
    // The rotation part alone: directions must not shift with the camera's position.
    const glm::mat3 view3(view);
    for (std::size_t i = 0; i < lights.directional.size(); ++i) {
        const auto& d = lights.directional[i];
        // Points from the target towards the light. The two positions must differ, as a zero
        // vector cannot be normalized.
        const glm::vec3 dir = glm::normalize(view3 * (d.light->worldPosition() - d.light->targetWorldPosition()));
        glUniform3fv(p.location(nm("directionalLightDirection", i)), 1, glm::value_ptr(dir));
        const glm::vec3 c = d.light->color * d.light->intensity;
        glUniform3fv(p.location(nm("directionalLightColor", i)), 1, glm::value_ptr(c));
        // Shadows belong to the first lights.shadows entries, so lights with a shadow map must
        // come first in the list and have `shadow` set.
        if (int(i) < lights.shadows) {
            glUniformMatrix4fv(p.location(nm("directionalShadowMatrix", i)), 1, GL_FALSE,
                               glm::value_ptr(d.shadowMatrix));
            glUniform1f(p.location(nm("directionalShadowNormalBias", i)), d.light->shadow.normalBias);
            glUniform1f(p.location(nm("directionalShadowBias", i)), d.light->shadow.bias);
            const glm::vec2 size(d.shadow->width, d.shadow->height);
            glUniform2fv(p.location(nm("directionalShadowMapSize", i)), 1, glm::value_ptr(size));
            glActiveTexture(GL_TEXTURE0 + GLenum(kShadowUnit + int(i)));
            glBindTexture(GL_TEXTURE_2D, d.shadow->depth.get());
            glUniform1i(p.location(plain("directionalShadowMap", i)), kShadowUnit + int(i));
        }
    }
    // Lights beyond the fixed slots are dropped in list order. The shader has kMaxPointLights
    // slots whatever the number, so the count tells it where to stop; slots past it keep values
    // from earlier calls.
    const std::size_t points = std::min(lights.point.size(), kMaxPointLights);
    glUniform1i(p.location("pointLightCount"), int(points));
    for (std::size_t i = 0; i < points; ++i) {
        const PointLight* l = lights.point[i];
        // With w = 1 the view's translation applies, as a point needs and the directions above
        // must avoid.
        const glm::vec3 pos = glm::vec3(view * glm::vec4(l->worldPosition(), 1));
        glUniform3fv(p.location(nm("pointLightPosition", i)), 1, glm::value_ptr(pos));
        const glm::vec3 c = l->color * l->intensity;
        glUniform3fv(p.location(nm("pointLightColor", i)), 1, glm::value_ptr(c));
        glUniform1f(p.location(nm("pointLightDistance", i)), l->distance);
        glUniform1f(p.location(nm("pointLightDecay", i)), l->decay);
    }
    for (std::size_t i = 0; i < lights.hemisphere.size(); ++i) {
        const HemisphereLight* h = lights.hemisphere[i];
        const glm::vec3 wp = h->worldPosition();
        // The light's position is read as a direction from the world origin: (0, 5, 0) gives
        // straight up. At the origin there is no direction to take, so world +Y is used instead of
        // normalizing zero.
        const glm::vec3 up = glm::dot(wp, wp) > 0 ? glm::normalize(view3 * glm::normalize(wp)) : view3 * glm::vec3(0, 1, 0);
        glUniform3fv(p.location(nm("hemisphereLightDirection", i)), 1, glm::value_ptr(up));
        const glm::vec3 sky = h->color * h->intensity, ground = h->groundColor * h->intensity;
        glUniform3fv(p.location(nm("hemisphereLightSkyColor", i)), 1, glm::value_ptr(sky));
        glUniform3fv(p.location(nm("hemisphereLightGroundColor", i)), 1, glm::value_ptr(ground));
    }
}

// Uniform values stay with the program, and materials with equal keys share one, so this has to
// run again whenever the material changes even if the program does not.
void MaterialPrograms::setMaterialUniforms(Program& p, const Material& mat, GpuResources& gpu) const {
    glUniform1f(p.location("opacity"), mat.opacity);
    switch (mat.kind()) {
    case MaterialKind::Standard: {
        const auto& s = static_cast<const StandardMaterial&>(mat);
        glUniform3fv(p.location("diffuse"), 1, glm::value_ptr(s.color));
        const glm::vec3 e = s.emissive * s.emissiveIntensity;
        glUniform3fv(p.location("emissive"), 1, glm::value_ptr(e));
        glUniform1f(p.location("roughness"), s.roughness);
        glUniform1f(p.location("metalness"), s.metalness);
        glUniform2fv(p.location("normalScale"), 1, glm::value_ptr(s.normalScale));
        glUniform1f(p.location("aoMapIntensity"), s.aoMapIntensity);
        int unit = 0;
        // An absent map takes no unit, so the units are packed: with only map and emissiveMap set,
        // they get 0 and 1.
        auto tex = [&](const char* name, const std::shared_ptr<Texture>& t) {
            if (!t) return;
            gpu.bindTexture(unit, t);
            glUniform1i(p.location(name), unit++);
        };
        tex("map", s.map);
        tex("normalMap", s.normalMap);
        if (!(s.aoInNormalAlpha && s.normalMap)) tex("aoMap", s.aoMap);
        tex("emissiveMap", s.emissiveMap);
        // Runs after the standard values are sent, so a hook may overwrite them. Its textures
        // start at kHookUnit, clear of the maps bound above.
        if (s.hooks.bind) {
            ProgramUniforms u(p, [&gpu](int un, const std::shared_ptr<Texture>& t) { gpu.bindTexture(un, t); }, kHookUnit);
            s.hooks.bind(u);
        }
        break;
    }
    case MaterialKind::Sky: {
        const auto& sky = static_cast<const SkyMaterial&>(mat);
        glUniform3fv(p.location("sunPosition"), 1, glm::value_ptr(sky.sunPosition));
        glUniform1f(p.location("rayleigh"), sky.rayleigh);
        glUniform1f(p.location("turbidity"), sky.turbidity);
        glUniform1f(p.location("mieCoefficient"), sky.mieCoefficient);
        glUniform1f(p.location("mieDirectionalG"), sky.mieDirectionalG);
        glUniform3fv(p.location("up"), 1, glm::value_ptr(sky.up));
        glUniform3f(p.location("skyOrigin"), 0, 0, 0);
        break;
    }
    case MaterialKind::Basic: {
        const auto& b = static_cast<const BasicMaterial&>(mat);
        glUniform3fv(p.location("diffuse"), 1, glm::value_ptr(b.color));
        // select() sets key.map from this same pointer, so the program samples a map just when one
        // is bound here.
        if (b.map) {
            gpu.bindTexture(0, b.map);
            glUniform1i(p.location("map"), 0);
        }
        break;
    }
    // The switch goes by the material's own kind, not the key's, so lines arrive here although
    // their program is the basic one.
    case MaterialKind::Line:
        glUniform3fv(p.location("diffuse"), 1, glm::value_ptr(static_cast<const LineMaterial&>(mat).color));
        break;
    case MaterialKind::Custom:
        // The family's textures count up from unit 0, as no standard maps are bound for this kind.
        // Without a family only the opacity is set, and select() has already returned the
        // fallback.
        if (const ProgramFamily* family = mat.programFamily()) {
            ProgramUniforms u(p, [&gpu](int un, const std::shared_ptr<Texture>& t) { gpu.bindTexture(un, t); }, 0);
            family->setUniforms(mat, u);
        }
        break;
    }
}

} // namespace render::gl
