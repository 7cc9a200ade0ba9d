#pragma once
// Draws a scene through a camera with OpenGL 3.3 core. Create it with the GL context current; it
// keeps GPU copies of geometries and textures beside the scene objects and re-uploads them when
// their version changes.
//
// Drawing to the screen (the framebuffer bound when render() is called) tone-maps with ACES filmic
// and encodes to sRGB in every material; drawing into a RenderTarget writes linear HDR colour for
// a post-processing chain, which tone-maps and encodes in its last pass.
#include "engine/render/Camera.hpp"
#include "engine/render/FrameProfile.hpp"
#include "engine/render/RenderTarget.hpp"
#include "engine/render/Scene.hpp"
#include "engine/render/Texture.hpp"

#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>

namespace render {

struct RendererDesc {
    bool shadows = true;            // soft PCF shadow maps
    bool toneMapping = true;        // ACES filmic
    float exposure = 1.2f;
    bool srgbOutput = true;
    glm::vec4 clearColor{0.0f};     // sRGB; alpha 0 lets what lies behind the view show through
    // Meshes with at least this many triangles are split into chunks culled one by one.
    std::size_t chunkTriangles = 65536;
    // About this many triangles per chunk: small chunks cull closely and let shadow receivers do
    // their lookups only in the chunks under casters; neighbouring chunks are drawn in one call.
    std::size_t trianglesPerChunk = 1024;
    // Texels of split texture uploads (see prepare()) sent each frame, about: a band of 2 M texels
    // goes up in a few milliseconds on the software renderer. Two steps cannot be split: the
    // storage allocation when the upload starts and each mipmap level made from the one above
    // (the first level of an 8192 x 8192 texture reads all 64 M texels). Textures of shared
    // pixels bigger than this go to the upload thread instead, when there is one.
    std::size_t uploadTexelsPerFrame = std::size_t(1) << 21;
    // Benchmarks attach one to time each pass (it makes frames slower: never in the game).
    FrameProfile* profile = nullptr;
};

struct RenderStats {
    std::uint32_t drawCalls = 0;
    std::uint64_t triangles = 0;
    std::uint32_t chunksDrawn = 0;
    std::uint32_t chunksCulled = 0;
    std::uint32_t meshesCulled = 0;
    std::uint32_t shadowMaps = 0;       // drawn this frame
    std::uint32_t shadowMapsHeld = 0;   // allocated after this frame
    std::uint32_t texturesHeld = 0;     // GPU copies kept after this frame
    std::uint32_t geometriesHeld = 0;
    std::uint32_t shadowReceivers = 0;  // meshes drawn with shadow lookups (casters over them)
    // Point lights in the scene; at most a fixed number of them (those lighting the middle of the
    // view most) light the frame, so any number shares one shader program.
    std::uint32_t pointLights = 0;
    std::uint32_t programs = 0;  // material programs built so far
    // The pixels of the target that the meshes drawn can cover (their bounding boxes on screen);
    // the rest holds the clear colour. The whole target when that cannot be bounded.
    PixelRect covered;
};

class Renderer {
public:
    explicit Renderer(const RendererDesc& desc = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    RendererDesc& settings();
    // Into the framebuffer bound now, over (0, 0, width, height), as the screen.
    void render(Scene& scene, Camera& camera, int width, int height);
    // Into `target`, linear.
    void render(Scene& scene, Camera& camera, RenderTarget& target);
    // The same for a caller that reads only stats().covered grown by `margin` pixels: only that
    // part is cleared and resolved; the rest of the target holds anything.
    void renderLocal(Scene& scene, Camera& camera, RenderTarget& target, int margin);
    const RenderStats& stats() const;

    // Sends `texture` to the GPU over the next frames (a 8192 x 8192 picture takes about a second,
    // far over a frame): on the upload thread when one could be made (see UploadContext.hpp; its
    // texture is taken once its fence has passed), else a band of rows a frame and then its mipmap
    // levels, within settings().uploadTexelsPerFrame. True once it is there whole. Call it every
    // frame until then and keep what uses the texture hidden meanwhile: a texture drawn earlier is
    // finished at once, in that frame (waiting for the thread when it has it).
    bool prepare(const std::shared_ptr<Texture>& texture);
    // Uploads still under way (split or on the thread).
    std::size_t uploadsPending() const;

    // Drops GPU copies whose geometry or texture no longer exists (also done at the start of every frame).
    void collectGarbage();

    // For post-processing passes: binds `texture` (a GL name) to a unit.
    static void bindTexture(int unit, TextureHandle texture);
    // Draws one triangle that covers the viewport (a fullscreen pass).
    void drawFullscreen();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace render
