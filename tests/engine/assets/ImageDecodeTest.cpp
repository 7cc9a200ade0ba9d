// PNG and JPEG decoding, including damaged and hostile files.
#include "engine/assets/Image.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <turbojpeg.h>

#include <cstring>
#include <vector>

namespace {

// With a colormap, each byte of pixels is an index into it and the map holds three bytes per
// colour, so 9 bytes make 3 entries. Without one, pixels holds the channels themselves.
std::vector<std::uint8_t> makePng(int w, int h, std::uint32_t format, const std::vector<std::uint8_t>& pixels,
                                  const std::vector<std::uint8_t>& colormap = {}) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = format;
    img.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
    png_alloc_size_t size = 0;
    // The first call only measures, the second writes. Both get the same arguments, so the
    // measured size fits.
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, colormap.empty() ? nullptr : colormap.data()));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, colormap.empty() ? nullptr : colormap.data()));
    out.resize(size);
    return out;
}

// Uses quality 100 and full colour resolution (4:4:4) to keep the loss small enough for a
// comparison with the input.
std::vector<std::uint8_t> makeJpeg(int w, int h, const std::vector<std::uint8_t>& rgb) {
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &buf, &size, TJSAMP_444, 100, 0), 0);
    // TurboJPEG allocated buf because it was passed in as null. The bytes are copied out before
    // tjFree() releases it.
    std::vector<std::uint8_t> out(buf, buf + size);
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

// Varies with column, row and channel, so swapped rows or channels show up. At x = 1, y = 2,
// channel 1 the value is 7 + 6 + 60 = 73; larger sums wrap at 256.
std::vector<std::uint8_t> gradient(int w, int h, int channels) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                px[(static_cast<std::size_t>(y) * w + x) * channels + c] = static_cast<std::uint8_t>((x * 7 + y * 3 + c * 60) & 255);
    return px;
}

// Unwraps a result. On an error it records a failure and returns an empty image, so the caller
// carries on and its own checks fail too instead of the test throwing.
assets::Image image(std::variant<assets::Image, assets::DecodeError> r) {
    if (auto* e = std::get_if<assets::DecodeError>(&r)) ADD_FAILURE() << e->message;
    return std::holds_alternative<assets::Image>(r) ? std::get<assets::Image>(std::move(r)) : assets::Image{};
}

TEST(ImageDecode, PngKeepsPixelsRowsAndChannels) {
    const auto rgb = gradient(5, 3, 3);
    const auto a = image(assets::decodeImage(makePng(5, 3, PNG_FORMAT_RGB, rgb)));
    EXPECT_EQ(a.width, 5);
    EXPECT_EQ(a.height, 3);
    EXPECT_EQ(a.channels, 3);
    EXPECT_EQ(a.pixels, rgb);  // first row first, as stored

    const auto rgba = gradient(4, 4, 4);
    const auto b = image(assets::decodeImage(makePng(4, 4, PNG_FORMAT_RGBA, rgba)));
    EXPECT_EQ(b.channels, 4);
    EXPECT_EQ(b.pixels, rgba);
}

TEST(ImageDecode, PalettePngExpandsToRgb) {
    const std::vector<std::uint8_t> colormap = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const std::vector<std::uint8_t> index = {0, 1, 2, 2, 1, 0};
    const auto img = image(assets::decodeImage(makePng(3, 2, PNG_FORMAT_RGB_COLORMAP, index, colormap)));
    ASSERT_EQ(img.channels, 3);
    // Each index becomes its three colour bytes: the second row 2, 1, 0 turns into blue, green,
    // red.
    const std::vector<std::uint8_t> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0};
    EXPECT_EQ(img.pixels, expected);
}

TEST(ImageDecode, JpegDecodesToRgb) {
    std::vector<std::uint8_t> flat(16 * 8 * 3);
    for (std::size_t i = 0; i < flat.size(); i += 3) { flat[i] = 200; flat[i + 1] = 120; flat[i + 2] = 40; }
    const auto img = image(assets::decodeImage(makeJpeg(16, 8, flat)));
    EXPECT_EQ(img.width, 16);
    EXPECT_EQ(img.height, 8);
    // Must hold before the loop, which indexes both arrays by the same i.
    ASSERT_EQ(img.pixels.size(), flat.size());
    // JPEG is lossy even on a flat colour, so each channel may be off by up to 3.
    for (std::size_t i = 0; i < flat.size(); ++i) EXPECT_NEAR(img.pixels[i], flat[i], 3) << i;
}

TEST(ImageDecode, DamagedFilesFailWithAMessage) {
    const auto png = makePng(64, 64, PNG_FORMAT_RGB, gradient(64, 64, 3));
    const auto jpeg = makeJpeg(64, 64, gradient(64, 64, 3));
    std::vector<std::uint8_t> bigPng = png;  // header claims 20000 x 20000 (the CRC is fixed below)
    // Width and height are big-endian at offsets 16 and 20, and 0x4E20 is 20000.
    bigPng[16] = 0; bigPng[17] = 0; bigPng[18] = 0x4E; bigPng[19] = 0x20;
    bigPng[20] = 0; bigPng[21] = 0; bigPng[22] = 0x4E; bigPng[23] = 0x20;
    // The header's checksum covers the 4-byte chunk type and 13 data bytes, 17 in all from offset
    // 12, and is stored big-endian at offset 29. Left stale, it could get the file refused for its
    // checksum and leave the size claim untested.
    std::uint32_t crc = crc32(0, bigPng.data() + 12, 17);
    for (int i = 0; i < 4; ++i) bigPng[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    std::vector<std::uint8_t> scrambledJpeg = jpeg;
    // Overwrites the second half but keeps the last two bytes, where the end marker stands, so the
    // file is damaged inside rather than cut short.
    for (std::size_t i = jpeg.size() / 2; i < jpeg.size() - 2; ++i) scrambledJpeg[i] = 0xFF;

    // The header-only case keeps just the 8-byte PNG signature. The truncated files start as valid
    // images, so recognising the format is not enough to accept them.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"truncated png", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png header only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
        {"huge png", bigPng},
        {"truncated jpeg", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"scrambled jpeg", scrambledJpeg},
    };
    for (const auto& [name, bytes] : cases) {
        const auto r = assets::decodeImage(bytes);
        ASSERT_TRUE(std::holds_alternative<assets::DecodeError>(r)) << name;
        EXPECT_FALSE(std::get<assets::DecodeError>(r).message.empty()) << name;
    }
}

} // namespace
