#pragma once
// The GPU copies of InstancedMesh copy arrays: one buffer per mesh (matrices, then colours),
// uploaded once per change of the mesh's version however many passes draw it in a frame.
#include "engine/render/RendererDesc.hpp"
#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/GpuResources.hpp"
#include "engine/render/scene/InstancedMesh.hpp"

#include <memory>
#include <unordered_map>

namespace render::gl {

struct InstanceGpu {
    std::weak_ptr<const Node> owner;
    std::uint64_t version = 0;
    Buffer buffer;
    std::size_t capacity = 0;  // copies the buffer has room for
    GLsizei count = 0;
};

class InstanceBuffers {
public:
    // The mesh's copies on the GPU, uploaded when missing or out of date.
    InstanceGpu& instances(const InstancedMesh& mesh);
    // Drops copies whose mesh no longer exists.
    void collectGarbage();

private:
    std::unordered_map<const InstancedMesh*, InstanceGpu> buffers_;
};

// Draws the first `instances.count` copies of `gpu` in one call (none: no call).
void drawInstances(const GeometryGpu& gpu, const InstanceGpu& instances, GLenum mode, RenderStats& stats);

} // namespace render::gl
