#pragma once
// What a renderer is made with (RendererDesc) and what it tells of a frame (RenderStats): plain
// structs of their own, so the GL parts beneath the renderer can take them without knowing it.
#include "engine/render/FrameProfile.hpp"
#include "engine/render/textures/RenderTarget.hpp"

#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>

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
    // Each drawn chunk (or small mesh) gets only the point lights whose reach meets it, and one
    // that none reaches draws with the variant without point lights (see gl/PointLightChoice.hpp).
    // Off: every lit mesh gets all the frame's point lights (for comparisons).
    bool pointLightLists = true;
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
    // Chunks (and unchunked meshes) drawn with point lights; the rest of those drawn had none in reach.
    std::uint32_t pointLitParts = 0;
    std::uint32_t programs = 0;  // material programs built so far
    // The pixels of the target that the meshes drawn can cover (their bounding boxes on screen);
    // the rest holds the clear colour. The whole target when that cannot be bounded.
    PixelRect covered;
};

} // namespace render
