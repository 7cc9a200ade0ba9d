#pragma once
// The renderer's GPU copies of geometries and textures, kept beside the scene objects and
// re-uploaded when their version changes. Meshes with many triangles are re-laid into chunks so
// that a draw can skip the chunks outside the view.
#include "engine/render/Frustum.hpp"
#include "engine/render/Geometry.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/gl/GlObjects.hpp"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace render::gl {

struct Chunk {
    GLsizei first = 0;  // in indices
    GLsizei count = 0;
    std::uint32_t vertexStart = 0, vertexEnd = 0;  // the vertices its indices use (inclusive)
    Box3 box;           // local space
};

struct GeometryGpu {
    std::weak_ptr<Geometry> owner;
    std::uint64_t version = 0;
    VertexArray vao;
    Buffer positions, normals, uvs, colors, indices;
    GLsizei elementCount = 0;
    bool indexed = false;
    std::vector<Chunk> chunks;  // empty: drawn whole
};

class GpuResources {
public:
    // `desc` is the renderer's (its chunk sizes may change between frames).
    explicit GpuResources(const RendererDesc& desc) : desc_(desc) {}
    // The geometry's buffers, uploaded when missing or out of date.
    GeometryGpu& geometry(const std::shared_ptr<Geometry>& g);
    // Binds the texture (uploaded when missing or out of date) to `unit`; null unbinds the unit.
    void bindTexture(int unit, const std::shared_ptr<Texture>& t);
    // Drops copies whose geometry or texture no longer exists.
    void collectGarbage();
    std::size_t texturesHeld() const { return textures_.size(); }
    std::size_t geometriesHeld() const { return geometries_.size(); }

private:
    struct TextureGpu {
        std::weak_ptr<Texture> owner;
        std::uint64_t version = 0;
        TextureName name;
    };
    void upload(TextureGpu& gpu, const std::shared_ptr<Texture>& t);

    const RendererDesc& desc_;
    std::unordered_map<const Geometry*, GeometryGpu> geometries_;
    std::unordered_map<const Texture*, TextureGpu> textures_;
};

using ChunkFilter = std::function<bool(const Chunk&)>;

// Draws the chunks of `gpu` that `frustum` (world space; null: no culling) keeps, merging
// neighbouring ranges into one call. `keep` (when given) picks the chunks this call draws; the
// others are left to another call. Counts go to `stats`.
void drawGeometry(const GeometryGpu& gpu, GLenum mode, const glm::mat4& world, const Frustum* frustum,
                  RenderStats& stats, const ChunkFilter& keep = {});

} // namespace render::gl
