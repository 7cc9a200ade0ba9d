#pragma once
// Small ZIP archives for package tests: written with libzip's writer, then (for the hostile cases)
// patched the way a crafted file would be.
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ziptest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Entry {
    std::string name;
    Bytes bytes;
    bool deflate = true;
    const char* password = nullptr;  // AES-256 encrypted when set
};

inline Bytes readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Writes `entries` as a ZIP file at `path` and returns its bytes.
inline Bytes writeZip(const std::filesystem::path& path, const std::vector<Entry>& entries) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw std::runtime_error("zip_open failed");
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t idx = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) throw std::runtime_error(std::string("zip_file_add: ") + zip_strerror(z));
        zip_set_file_compression(z, zip_uint64_t(idx), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (e.password) zip_file_set_encryption(z, zip_uint64_t(idx), ZIP_EM_AES_256, e.password);
    }
    if (zip_close(z) != 0) throw std::runtime_error(std::string("zip_close: ") + zip_strerror(z));
    return readFile(path);
}

inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void put64(Bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// Overwrites a 32-bit field of every local and central header (the two must agree, or the archive
// is refused for inconsistency before the field matters). Offsets are from each header's signature.
inline void patchHeaders(Bytes& zip, std::size_t localOffset, std::size_t centralOffset, std::uint32_t value, int width = 4) {
    for (std::size_t i = 0; i + 46 <= zip.size(); ++i) {
        const bool local = std::memcmp(&zip[i], "PK\x03\x04", 4) == 0;
        const bool central = std::memcmp(&zip[i], "PK\x01\x02", 4) == 0;
        if (!local && !central) continue;
        const std::size_t at = i + (local ? localOffset : centralOffset);
        if (width == 4) put32(zip, at, value);
        else put16(zip, at, std::uint16_t(value));
    }
}
// The uncompressed size each header declares.
inline void declareSize(Bytes& zip, std::uint32_t size) { patchHeaders(zip, 22, 24, size); }
inline void declareMethod(Bytes& zip, std::uint16_t method) { patchHeaders(zip, 8, 10, method, 2); }

// A one-entry stored archive in ZIP64 form: every size and offset in the classic records is the
// 0xFFFF... marker, the real values live in ZIP64 extra fields and the ZIP64 end records.
inline Bytes zip64Archive(const std::string& name, const Bytes& data) {
    const std::uint32_t crc = std::uint32_t(crc32(0, data.data(), uInt(data.size())));
    Bytes out;
    auto append = [&out](std::size_t n) { out.resize(out.size() + n); return out.size() - n; };
    // Local header + ZIP64 extra (sizes).
    std::size_t h = append(30);
    put32(out, h, 0x04034b50);
    put16(out, h + 4, 45);
    put32(out, h + 14, crc);
    put32(out, h + 18, 0xFFFFFFFF);
    put32(out, h + 22, 0xFFFFFFFF);
    put16(out, h + 26, std::uint16_t(name.size()));
    put16(out, h + 28, 20);
    std::copy(name.begin(), name.end(), std::back_inserter(out));
    std::size_t x = append(20);
    put16(out, x, 0x0001);
    put16(out, x + 2, 16);
    put64(out, x + 4, data.size());
    put64(out, x + 12, data.size());
    std::copy(data.begin(), data.end(), std::back_inserter(out));
    // Central header + ZIP64 extra (sizes, local header offset).
    const std::uint64_t cdStart = out.size();
    h = append(46);
    put32(out, h, 0x02014b50);
    put16(out, h + 4, 45);
    put16(out, h + 6, 45);
    put32(out, h + 16, crc);
    put32(out, h + 20, 0xFFFFFFFF);
    put32(out, h + 24, 0xFFFFFFFF);
    put16(out, h + 28, std::uint16_t(name.size()));
    put16(out, h + 30, 28);
    put32(out, h + 42, 0xFFFFFFFF);
    std::copy(name.begin(), name.end(), std::back_inserter(out));
    x = append(28);
    put16(out, x, 0x0001);
    put16(out, x + 2, 24);
    put64(out, x + 4, data.size());
    put64(out, x + 12, data.size());
    put64(out, x + 20, 0);
    const std::uint64_t cdSize = out.size() - cdStart;
    // ZIP64 end of central directory record and its locator.
    const std::uint64_t eocd64 = out.size();
    h = append(56);
    put32(out, h, 0x06064b50);
    put64(out, h + 4, 44);
    put16(out, h + 12, 45);
    put16(out, h + 14, 45);
    put64(out, h + 24, 1);
    put64(out, h + 32, 1);
    put64(out, h + 40, cdSize);
    put64(out, h + 48, cdStart);
    h = append(20);
    put32(out, h, 0x07064b50);
    put64(out, h + 8, eocd64);
    put32(out, h + 16, 1);
    // Classic end record, pointing on to the ZIP64 one.
    h = append(22);
    put32(out, h, 0x06054b50);
    put16(out, h + 8, 0xFFFF);
    put16(out, h + 10, 0xFFFF);
    put32(out, h + 12, 0xFFFFFFFF);
    put32(out, h + 16, 0xFFFFFFFF);
    return out;
}

// A PNG that declares `width` x `height` RGB pixels and carries no pixel data at all: only what a
// decoder reads before it sizes its buffers (header, an empty data chunk, the end chunk).
inline Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    auto be32 = [&b](std::uint32_t v) {
        for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    be32(width);
    be32(height);
    b.insert(b.end(), {8, 2, 0, 0, 0});
    be32(std::uint32_t(crc32(0, b.data() + 12, 17)));
    for (const char* type : {"IDAT", "IEND"}) {
        be32(0);
        const std::size_t at = b.size();
        b.insert(b.end(), type, type + 4);
        be32(std::uint32_t(crc32(0, b.data() + at, 4)));
    }
    return b;
}

} // namespace ziptest

#include <png.h>

namespace ziptest {

// A real `w` x `h` RGB PNG of one colour.
inline Bytes solidPng(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Bytes pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b});
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png_image_write_to_memory failed");
    out.resize(size);
    return out;
}

} // namespace ziptest
