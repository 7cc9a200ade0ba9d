#pragma once
// Decoded images: 8-bit RGB or RGBA rows, top row first, as the file stores them.
// decodeImage recognises PNG and JPEG by their first bytes (an entry's bytes carry no declared type).
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace assets {

struct Image {
    int width = 0;
    int height = 0;
    int channels = 3;  // 3 (RGB) or 4 (RGBA)
    std::vector<std::uint8_t> pixels;
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * channels; }
};

// Larger images are refused before anything is allocated: no texture can hold them, and a damaged
// header must not make us reserve gigabytes.
inline constexpr int kMaxImageSide = 16384;

struct DecodeError {
    std::string message;
};

// `reuse` (optional) lends its pixel buffer, which saves the fresh allocation on big images.
std::variant<Image, DecodeError> decodeImage(std::span<const std::uint8_t> bytes, Image reuse = {});
std::variant<Image, DecodeError> decodePng(std::span<const std::uint8_t> bytes, Image reuse = {});
std::variant<Image, DecodeError> decodeJpeg(std::span<const std::uint8_t> bytes, Image reuse = {});

} // namespace assets
