/*
 * Pairs the path of each embedded asset with its content type in one compile-time array that is
 * walked or indexed in order. The generators pass the same path literals to Output::put, so a
 * renamed path has to change both here and in the generator that emits it.
 */
#pragma once
// The embedded table's entries in their fixed order, with their content types. The game's own code
// is native, so the table's code-module rows have no entries here.
#include <array>
#include <string_view>

namespace assetgen {

// Both views point at string literals, which live as long as the program, so entries can be copied
// freely.
struct AssetKey {
    std::string_view key;
    std::string_view contentType;
};

// The count must match the rows. A 27th row would not compile, but removing one without lowering
// 26 would compile and leave an entry with empty views at the end.
inline constexpr std::array<AssetKey, 26> kAssetKeys{{
    {"/assets/mainmenucliff_Normal-CTBqz8nE.png", "image/png"},
    {"/assets/regiontheme-CLHZc3el.wav", "audio/x-wav"},
    {"/assets/world_01b-DwRYGxcn.gltf", "application/octet-stream"},
    {"/vellorian-mark.svg", "image/svg+xml"},
    {"/assets/grass3_128_normal-DjXY5JK9.png", "image/png"},
    {"/assets/cypresstree_00c-DTT0QiDb.gltf", "application/octet-stream"},
    {"/assets/maincliff-Bnq6fqMR.gltf", "application/octet-stream"},
    {"/assets/grass3_128-BQGHsxFl.png", "image/png"},
    {"/assets/world_01b_Normal-CK1PCR1e.png", "image/png"},
    {"/assets/index-BxgDlfDk.css", "text/css"},
    {"/assets/Material.001_Normal-CWlgXGLt.png", "image/png"},
    {"/assets/GFSNeohellenic-Regular-KP7VRfJk.ttf", "application/font-sfnt"},
    {"/vellorian.svg", "image/svg+xml"},
    {"/assets/mainmenucliff_AO-BlAMXWOD.png", "image/png"},
    {"/assets/grass2_128-BkF0SK80.png", "image/png"},
    {"/assets/stage-worldloop-CUOOADeR.wav", "audio/x-wav"},
    {"/assets/marble-darkgreen-D46t2rlS.png", "image/png"},
    {"/assets/world_01b_AO-DJnfNIeK.png", "image/png"},
    {"/assets/world_01b_Albedo-DzqBMgyE.jpg", "image/jpeg"},
    {"/assets/Material.001_AO-CHgD3xve.png", "image/png"},
    {"/assets/mainmenucliff_Albedo-u4wL1cFc.jpg", "image/jpeg"},
    {"/assets/1024_terrain-DEvFFDVJ.gltf", "application/octet-stream"},
    {"/index.html", "text/html"},
    {"/assets/stage-regionloop-Z_jh7GgU.wav", "audio/x-wav"},
    {"/assets/grass2_128_normal-r6BEGK6_.png", "image/png"},
    {"/assets/Material.001_Albedo-BFX48ARt.jpg", "image/jpeg"},
}};

} // namespace assetgen
