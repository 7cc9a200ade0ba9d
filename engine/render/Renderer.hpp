#pragma once
// Draws a scene through a camera with OpenGL 3.3 core. Create it with the GL context current; it
// keeps GPU copies of geometries and textures beside the scene objects and re-uploads them when
// their version changes.
//
// Drawing to the screen (the framebuffer bound when render() is called) tone-maps with ACES filmic
// and encodes to sRGB in every material; drawing into a RenderTarget writes linear HDR colour for
// a post-processing chain, which tone-maps and encodes in its last pass.
#include "engine/render/RendererDesc.hpp"
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Scene.hpp"
#include "engine/render/textures/RenderTarget.hpp"
#include "engine/render/textures/Texture.hpp"

#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>

namespace render {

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
