#pragma once
// The renderer's GPU copies of geometries and textures, kept beside the scene objects and
// re-uploaded when their version changes. Meshes with many triangles are re-laid into chunks so
// that a draw can skip the chunks outside the view.
#include "engine/render/RendererDesc.hpp"
#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/PendingUpload.hpp"
#include "engine/render/scene/ChunkLayout.hpp"
#include "engine/render/scene/Frustum.hpp"
#include "engine/render/scene/Geometry.hpp"
#include "engine/render/textures/Texture.hpp"
#include "engine/render/textures/UploadWorker.hpp"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace render::gl {

using Chunk = render::Chunk;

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
    ~GpuResources();
    // The geometry's buffers, uploaded when missing or out of date.
    GeometryGpu& geometry(const std::shared_ptr<Geometry>& g);
    // Binds the texture (uploaded when missing or out of date) to `unit`; null unbinds the unit.
    // A texture whose split upload is still under way is finished first: what is drawn is always
    // the whole picture.
    void bindTexture(int unit, const std::shared_ptr<Texture>& t);
    // Starts a split upload of `t` when it has none (or an out-of-date one); true once `t` is on
    // the GPU complete with its mipmaps.
    bool prepare(const std::shared_ptr<Texture>& t);
    // Sends the next row bands (then mipmap levels) of the split uploads, in the order they were
    // started, until about `texels` texels went up; at least one step runs when any is pending.
    void advanceUploads(std::size_t texels);
    std::size_t uploadsPending() const;
    // Drops copies whose geometry or texture no longer exists.
    void collectGarbage();
    std::size_t texturesHeld() const { return textures_.size(); }
    std::size_t geometriesHeld() const { return geometries_.size(); }
    // The upload thread (big textures, shadow maps), made on first need; null when there is none
    // (logged once).
    UploadWorker* worker();

private:
    struct TextureGpu {
        std::weak_ptr<Texture> owner;
        std::uint64_t version = 0;
        TextureName name;
        // Progress of the upload: rows of level 0 sent, then mipmap levels made (level 0 counts
        // as made). Complete: nothing left to send.
        int rowsDone = 0;
        int levelsMade = 1;
        int levels = 1;
        bool complete = false;
        PendingUpload threaded;  // set while the upload thread sends it
    };
    bool stale(const TextureGpu& gpu, const Texture& t) const;
    // Allocates the texture's storage and sets its sampling; the pixels follow in steps. Big
    // pictures go to the upload thread instead when `allowThread` and there is one.
    void start(TextureGpu& gpu, const std::shared_ptr<Texture>& t, bool allowThread);
    bool startThreaded(TextureGpu& gpu, const TextureDesc& d);
    // Takes the upload thread's texture once it is there (`wait`: waits for it).
    void collectThreaded(TextureGpu& gpu, bool wait);
    // One step of at most about `texels` texels (at least one row or one level); returns the
    // texels it handled.
    std::size_t step(TextureGpu& gpu, std::size_t texels);

    const RendererDesc& desc_;
    // Declared before the textures so that it outlives them: their pending uploads are cancelled
    // before the thread is joined.
    std::unique_ptr<UploadWorker> worker_;
    bool workerTried_ = false;
    std::unordered_map<const Geometry*, GeometryGpu> geometries_;
    std::unordered_map<const Texture*, TextureGpu> textures_;
    std::vector<const Texture*> uploads_;  // split uploads under way, oldest first
};

using ChunkFilter = std::function<bool(const Chunk&)>;

// Draws the chunks of `gpu` that `frustum` (world space; null: no culling) keeps, merging
// neighbouring ranges into one call. `keep` (when given) picks the chunks this call draws; the
// others are left to another call. Counts go to `stats`.
void drawGeometry(const GeometryGpu& gpu, GLenum mode, const glm::mat4& world, const Frustum* frustum,
                  RenderStats& stats, const ChunkFilter& keep = {});

} // namespace render::gl
