/*
 * Decodes PNG and JPEG files into tightly packed rows of 8-bit RGB or RGBA pixels. The format is
 * chosen from the leading bytes, not from a file name, and both decoders read the header and check
 * the dimensions before sizing the pixel buffer. A caller may pass in an old image, whose buffer
 * is then recycled.
 */
#include "engine/assets/Image.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>

namespace assets {

namespace {

bool isPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}
// FF D8 starts a JPEG, and the third byte FF begins the marker that must follow.
bool isJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

} // namespace

// `reuse` is consumed even when decoding fails, so the caller cannot count on getting its buffer
// back.
std::variant<Image, DecodeError> decodeImage(std::span<const std::uint8_t> bytes, Image reuse) {
    if (isPng(bytes)) return decodePng(bytes, std::move(reuse));
    if (isJpeg(bytes)) return decodeJpeg(bytes, std::move(reuse));
    return DecodeError{"not a PNG or JPEG image"};
}

std::variant<Image, DecodeError> decodePng(std::span<const std::uint8_t> bytes, Image reuse) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return DecodeError{std::string("PNG: ") + png.message};
    if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide || png.height > kMaxImageSide) {
        // A successful header read leaves libpng state allocated, so leaving before the final read
        // has to free it.
        png_image_free(&png);
        return DecodeError{"PNG: image size out of range"};
    }
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Asking for a plain format makes libpng convert palette, grey and 16-bit files, so only three
    // or four channels ever come out.
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Image img = std::move(reuse);
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.channels = alpha ? 4 : 3;
    img.pixels.resize(PNG_IMAGE_SIZE(png));
    // The row stride 0 means rows without gaps, matching the size above: 2 by 2 pixels with alpha
    // take 16 bytes.
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
        const std::string msg = png.message;
        png_image_free(&png);
        return DecodeError{"PNG: " + msg};
    }
    return img;
}

std::variant<Image, DecodeError> decodeJpeg(std::span<const std::uint8_t> bytes, Image reuse) {
    // The deleter closes the decoder on every return path below.
    std::unique_ptr<void, decltype(&tjDestroy)> tj(tjInitDecompress(), &tjDestroy);
    if (!tj) return DecodeError{"JPEG: cannot start the decoder"};
    int w = 0, h = 0, sub = 0, space = 0;
    if (tjDecompressHeader3(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &sub, &space) != 0)
        return DecodeError{std::string("JPEG: ") + tjGetErrorStr2(tj.get())};
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return DecodeError{"JPEG: image size out of range"};
    Image img = std::move(reuse);
    img.width = w;
    img.height = h;
    img.channels = 3;
    // Widening w first keeps the whole product in size_t, where int could overflow on large
    // images.
    img.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    // A truncated or damaged stream is an error, not a half-grey picture.
    if (tjDecompress2(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), img.pixels.data(), w, 0, h,
                      TJPF_RGB, TJFLAG_STOPONWARNING) != 0)
        return DecodeError{std::string("JPEG: ") + tjGetErrorStr2(tj.get())};
    return img;
}

} // namespace assets
