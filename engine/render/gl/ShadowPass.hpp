#pragma once
// Draws the depth of shadow casters into one map per shadow-casting directional light, clearing
// only what the previous frame drew, and answers which receivers need shadow lookups at all.
#include "engine/render/gl/FrameLights.hpp"
#include "engine/render/gl/GpuResources.hpp"
#include "engine/render/gl/InstanceBuffers.hpp"
#include "engine/render/gl/Program.hpp"
#include "engine/render/scene/Mesh.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace render::gl {

class ShadowPass {
public:
    // Fills the maps of the first `lights.shadows` directional lights (and their shadow matrices)
    // from `meshes`. Restores the framebuffer bound on entry.
    void render(const std::vector<Mesh*>& meshes, FrameLights& lights, GpuResources& gpu, InstanceBuffers& instances,
                RenderStats& stats, std::uint64_t frame);
    // Gives back the maps of lights not drawn for two frames (4096 x 4096 maps are big).
    void releaseUnused(std::uint64_t frame);
    std::size_t held() const { return maps_.size(); }

    // Whether any shadow map holds casters over the part a receiver can look up. Elsewhere a map
    // holds the cleared depth, where every comparison passes, so the receiver is drawn with the
    // shader without lookups (the software renderer runs both sides of a branch, so only a
    // different shader saves the cost).
    static bool underCasters(const Box3& box, const glm::mat4& toWorld, const FrameLights& lights);

private:
    // Makes sure `sm` has its storage at the light's size: true when it is there. The storage is
    // made on the upload thread when there is one; `needed` (a caster is to be drawn this frame)
    // waits for it, or makes it here.
    bool mapFor(ShadowMap& sm, const DirectionalLight& light, std::uint64_t frame, GpuResources& gpu, bool needed);

    std::unordered_map<const DirectionalLight*, ShadowMap> maps_;
    std::unique_ptr<Program> depthProgram_, instancedDepthProgram_;
};

} // namespace render::gl
