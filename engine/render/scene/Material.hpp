#pragma once
// Materials. Colours are linear (use hexColor or srgbToLinear for colours given in sRGB).
#include "engine/render/textures/Texture.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/mat4x4.hpp>

#include <functional>
#include <memory>
#include <string>

namespace render {

enum class Side { Front, Back, Double };

// What the renderer draws a material with: each kind has its own shader family. A `Custom`
// material brings its family with it (Material::programFamily), so a material defined outside the
// renderer (text, for one) needs nothing of the renderer's own code.
enum class MaterialKind { Standard, Basic, Line, Sky, Custom };

// Lets a material's shader set its own uniforms at each draw.
class UniformSetter {
public:
    virtual ~UniformSetter() = default;
    virtual void set(const char* name, float v) = 0;
    virtual void set(const char* name, glm::vec2 v) = 0;
    virtual void set(const char* name, glm::vec3 v) = 0;
    virtual void set(const char* name, glm::vec4 v) = 0;
    virtual void set(const char* name, const glm::mat4& v) = 0;
    virtual void set(const char* name, int v) = 0;
    virtual void texture(const char* name, const std::shared_ptr<Texture>& t) = 0;
};

class Material;

// The shaders of a `Custom` material and the uniforms it sets at a draw. The renderer builds one
// program per family (by the family object's address, so a family is a long-lived object, usually a
// function-local static) and output variant, sets "opacity" and the camera and model matrices
// itself, then lets the family set the rest.
class ProgramFamily {
public:
    virtual ~ProgramFamily() = default;
    // Names the family in logs.
    virtual const char* name() const = 0;
    virtual std::string vertexSource() const = 0;
    // `toneMapping`, `srgb`: whether the fragment shader applies the ACES filmic curve and the sRGB
    // encoding to its output, as the renderer's own families do for the target being drawn.
    virtual std::string fragmentSource(bool toneMapping, bool srgb) const = 0;
    // `mat` is the drawn material (of the kind that returned this family).
    virtual void setUniforms(const Material& mat, UniformSetter& uniforms) const = 0;
};

class Material {
public:
    virtual ~Material() = default;
    virtual MaterialKind kind() const = 0;
    // The family of a `Custom` material; never null for one, null for the renderer's own kinds.
    virtual const ProgramFamily* programFamily() const { return nullptr; }
    Side side = Side::Front;
    bool transparent = false;
    float opacity = 1;
    bool depthTest = true;
    bool depthWrite = true;
    bool toneMapped = true;
    bool visible = true;
};

// Code a unit adds to the standard material's fragment shader. Hook code sees these variables:
//   vec4 diffuseColor (base colour after the colour map), vec3 normal (view space, after the
//   normal map), vec2 vUv, vec3 vWorldPosition, vec3 vViewPosition, mat4 viewMatrix.
// `declarations` go before main (uniforms, samplers, functions); `diffuseColor` runs right after
// the base colour is known and may replace it; `normal` runs after normal mapping and may replace
// the normal. Programs are cached by the hook code itself; `key` only names the hooks in logs.
struct ShaderHooks {
    std::string key;
    std::string declarations;
    std::string diffuseColor;
    std::string normal;
    std::function<void(UniformSetter&)> bind;
    bool empty() const { return declarations.empty() && diffuseColor.empty() && normal.empty() && !bind; }
};

// Physically based metalness-roughness material.
class StandardMaterial : public Material {
public:
    MaterialKind kind() const override { return MaterialKind::Standard; }
    glm::vec3 color{1.0f};
    std::shared_ptr<Texture> map, normalMap, aoMap, emissiveMap;
    glm::vec2 normalScale{1.0f};
    float aoMapIntensity = 1;
    // The ambient occlusion is the normal map's alpha (aoMap is then not read): one texture read a
    // pixel less, which on a software renderer is a good part of a large textured surface's cost.
    bool aoInNormalAlpha = false;
    float metalness = 0;
    float roughness = 1;
    glm::vec3 emissive{0.0f};
    float emissiveIntensity = 1;
    bool flatShading = false;
    bool fog = true;
    bool vertexColors = false;
    ShaderHooks hooks;
};

// Unlit colour.
class BasicMaterial : public Material {
public:
    MaterialKind kind() const override { return MaterialKind::Basic; }
    glm::vec3 color{1.0f};
    std::shared_ptr<Texture> map;
    bool vertexColors = false;
};

// Lines take their vertex colours and are shown exactly as given (no tone mapping).
class LineMaterial : public Material {
public:
    MaterialKind kind() const override { return MaterialKind::Line; }
    LineMaterial() { toneMapped = false; }
    glm::vec3 color{1.0f};
    bool vertexColors = true;
};

// The Preetham daylight sky, drawn on the inside of a box around the origin at the far plane.
class SkyMaterial : public Material {
public:
    MaterialKind kind() const override { return MaterialKind::Sky; }
    SkyMaterial() {
        side = Side::Back;
        depthWrite = false;
    }
    float turbidity = 2;
    float rayleigh = 1;
    float mieCoefficient = 0.005f;
    float mieDirectionalG = 0.8f;
    glm::vec3 sunPosition{0.0f, 1.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

} // namespace render
