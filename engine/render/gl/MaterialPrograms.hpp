#pragma once
// The GLSL programs of the materials: one per distinct program key, built on first use, and the
// uniforms each material kind sets at a draw. A program that does not build is logged once and
// its materials are drawn with a flat magenta fallback, so a faulty shader hook shows plainly on
// screen instead of ending the game.
#include "engine/render/gl/FrameLights.hpp"
#include "engine/render/gl/GpuResources.hpp"
#include "engine/render/gl/Program.hpp"
#include "engine/render/gl/Shaders.hpp"
#include "engine/render/scene/Material.hpp"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace render::gl {

// Everything a material's program is generated from. The hooks enter by a hash of their code, so
// two materials with the same hook code share one program whatever their hooks' labels say.
struct ProgramKey {
    MaterialKind kind = MaterialKind::Basic;
    bool toneMapping = false, srgb = false;
    LightCounts lights;  // standard materials only
    bool map = false, normalMap = false, aoMap = false, emissiveMap = false, aoInNormalAlpha = false;
    bool flatShading = false, doubleSided = false, backSide = false, vertexColors = false;
    bool instancing = false;
    std::size_t hooks = 0;
    const ProgramFamily* family = nullptr;  // custom materials only

    bool operator==(const ProgramKey&) const = default;
};

struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& k) const;
};

// The hash of a hook's code (0 for no hooks).
std::size_t hashHooks(const ShaderHooks& hooks);

class MaterialPrograms {
public:
    // The program to draw `mat` with (`receiveShadow`: with the shadow lookups; `instancing`: for
    // an InstancedMesh); the fallback when the material's own program does not build.
    Program& select(const Material& mat, const FrameLights& lights, const OutputVariant& out, bool receiveShadow,
                    bool instancing = false);
    // Sets the material's own uniforms and textures on `p` (in use).
    void setMaterialUniforms(Program& p, const Material& mat, GpuResources& gpu) const;
    // Sets the lights of the frame on `p` (in use); `view` is the camera's view matrix.
    static void setLightUniforms(Program& p, const FrameLights& lights, const glm::mat4& view);
    // The flat colour the fallback program draws (linear, written as is).
    static constexpr float kFallbackColor[3] = {1.0f, 0.0f, 1.0f};
    bool isFallback(const Program& p) const { return &p == fallback_.get(); }
    // Programs built (or tried) so far, one per distinct key.
    std::size_t size() const { return programs_.size(); }

private:
    Program& build(const ProgramKey& key, const Material& mat, const OutputVariant& out);
    Program& fallback();

    std::unordered_map<ProgramKey, std::unique_ptr<Program>, ProgramKeyHash> programs_;
    std::unique_ptr<Program> fallback_;
};

} // namespace render::gl
