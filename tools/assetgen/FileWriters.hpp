#pragma once
// Encoders for the generated files. Each throws std::runtime_error with the path on failure, so a
// broken generation stops the build instead of embedding a half-written asset.
#include "tools/assetgen/Raster.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

using Bytes = std::vector<std::uint8_t>;

void writeFile(const std::filesystem::path& path, const void* data, std::size_t size);
inline void writeFile(const std::filesystem::path& path, std::string_view text) {
    writeFile(path, text.data(), text.size());
}

// zlib level: low levels keep the 4096 x 4096 maps fast to write; the table's Brotli pass follows.
Bytes encodePngRgb(const RgbImage& image, int zlibLevel = 1);
struct PaletteImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> index;
    std::vector<std::array<std::uint8_t, 3>> palette;  // at most 256 colours
};
Bytes encodePngPalette(const PaletteImage& image);
Bytes encodeJpeg(const RgbImage& image, int quality);

// 16-bit PCM stereo at 44,100 Hz from interleaved samples in [-1, 1].
Bytes encodeWav(const std::vector<float>& interleavedStereo);

} // namespace assetgen
