#pragma once
// Mipmap levels made on the CPU, for the upload thread: asking the software renderer to make them
// draws each level, and its rasteriser is shared by every context of the process, so the game
// thread's frame would wait for the whole chain (a quarter of a second for 8192 x 8192).
//
// A level is the 2 x 2 box average of the one above it, as GL makes it for even sizes; colour
// (sRGB) pictures are averaged in linear light, alpha and data pictures as they are. Results may
// differ from the GPU's by one step of rounding.
#include <cstdint>
#include <vector>

namespace render {

// The level below `src` (width x height, `channels` 3 or 4, rows in any order): RGBA, half the
// size in each direction (at least 1). Both sizes must be even or 1.
std::vector<std::uint8_t> halveImage(const std::uint8_t* src, int width, int height, int channels, bool srgb);

} // namespace render
