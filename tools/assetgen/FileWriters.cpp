/*
 * Turns in-memory pixels and samples into complete PNG, JPEG and WAV byte arrays, and puts byte
 * ranges on disk. The encoders touch no files: each returns its bytes, and the caller passes them
 * on for writing. Both PNG encoders share a small owner object that collects libpng's output and
 * frees its structures, while the WAV encoder builds its header by hand from little-endian
 * helpers. Library errors come out as exceptions, so a returned array is a finished file.
 */
#include "tools/assetgen/FileWriters.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace assetgen {

// Creates the parent folders first because opening a stream does not create them. An existing file
// is replaced.
void writeFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // One test covers both steps, since writing to a stream that failed to open also leaves it in
    // a failed state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

// Owns the libpng structures for one image. libpng keeps this object's address for its write
// callback, so the object must stay where it was constructed.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Bytes out;
    PngWriter() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png) throw std::runtime_error("png_create_write_struct failed");
        info = png_create_info_struct(png);
        png_set_write_fn(png, this, [](png_structp p, png_bytep data, png_size_t n) {
            auto* self = static_cast<PngWriter*>(png_get_io_ptr(p));
            self->out.insert(self->out.end(), data, data + n);
        }, nullptr);
    }
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

} // namespace

Bytes encodePngRgb(const RgbImage& image, int zlibLevel) {
    PngWriter w;
    // libpng reports an error by jumping back to this point with a nonzero result, which becomes
    // an exception here. The jump target has to be set before the calls below.
    if (setjmp(png_jmpbuf(w.png))) throw std::runtime_error("PNG encoding failed");
    png_set_IHDR(w.png, w.info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The level has to be set before the first row is compressed.
    png_set_compression_level(w.png, zlibLevel);
    // One fixed filter: the adaptive choice tries all five per row and costs more than it saves here.
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(w.png, w.info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(w.png, const_cast<png_bytep>(image.px.data() + static_cast<std::size_t>(y) * image.width * 3));
    png_write_end(w.png, nullptr);
    // The member is moved explicitly, because returning it by name would copy the whole file.
    return std::move(w.out);
}

Bytes encodePngPalette(const PaletteImage& image) {
    // Pixels are one-byte indices, so 256 entries is the most they can address. Each index must be
    // below the palette's size.
    if (image.palette.empty() || image.palette.size() > 256) throw std::runtime_error("bad palette size");
    PngWriter w;
    if (setjmp(png_jmpbuf(w.png))) throw std::runtime_error("PNG encoding failed");
    png_set_IHDR(w.png, w.info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    for (const auto& c : image.palette) pal.push_back({c[0], c[1], c[2]});
    png_set_PLTE(w.png, w.info, pal.data(), static_cast<int>(pal.size()));
    png_set_compression_level(w.png, 9);
    png_write_info(w.png, w.info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(w.png, const_cast<png_bytep>(image.index.data() + static_cast<std::size_t>(y) * image.width));
    png_write_end(w.png, nullptr);
    return std::move(w.out);
}

Bytes encodeJpeg(const RgbImage& image, int quality) {
    // The deleter releases the compressor on every way out, including the throws below.
    std::unique_ptr<void, decltype(&tjDestroy)> tj(tjInitCompress(), &tjDestroy);
    if (!tj) throw std::runtime_error("tjInitCompress failed");
    // A null buffer lets TurboJPEG allocate one of the right size, which must go back through
    // tjFree. The zero pitch in the call means rows are packed without padding.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj.get(), image.px.data(), image.width, 0, image.height, TJPF_RGB, &buf, &size,
                    TJSAMP_420, quality, TJFLAG_FASTDCT) != 0)
        throw std::runtime_error(std::string("JPEG encoding failed: ") + tjGetErrorStr2(tj.get()));
    Bytes out(buf, buf + size);
    tjFree(buf);
    return out;
}

namespace {
// Low byte first, as WAV requires: put32 writes 44100 (0xAC44) as 44 AC 00 00.
void put16(Bytes& b, std::uint16_t v) { b.push_back(v & 255); b.push_back(v >> 8); }
void put32(Bytes& b, std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 255); }
void tag(Bytes& b, const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i])); }
} // namespace

// Expects an even number of samples, left before right. One second is 88200 samples, so 176400
// data bytes, and the RIFF size field holds 176436: the 44-byte header less its first 8 bytes,
// plus the data.
Bytes encodeWav(const std::vector<float>& s) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    Bytes b;
    b.reserve(44 + dataBytes);
    tag(b, "RIFF"); put32(b, 36 + dataBytes); tag(b, "WAVE");
    tag(b, "fmt "); put32(b, 16); put16(b, 1); put16(b, 2); put32(b, 44100); put32(b, 44100 * 4);
    put16(b, 4); put16(b, 16);
    tag(b, "data"); put32(b, dataBytes);
    for (float v : s) {
        // Clamping first keeps the product within 16 bits. The scale is symmetric: 1 gives 32767,
        // -1 gives -32767, and 0.5 gives 16383.5, which rounds to 16384.
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return b;
}

} // namespace assetgen
