/*
 * Writes an image as an 8-bit RGBA PNG through libpng's simplified API, logging and returning
 * false on failure.
 */
#include "engine/render/headless/HeadlessContext.hpp"

#include <png.h>
#include <spdlog/spdlog.h>

#include <cstdio>

namespace render {

bool writePng(const std::string& path, const Image& image) {
    // libpng gets only a bare pointer, so the buffer must hold four bytes per pixel beforehand.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < std::size_t(image.width * image.height * 4)) {
        spdlog::error("Cannot write an empty image to {}", path);
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        spdlog::error("Failed to write PNG {}: {}", path, png.message);
        return false;
    }
    return true;
}

} // namespace render
