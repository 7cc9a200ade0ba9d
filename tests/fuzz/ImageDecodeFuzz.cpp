// Package entries are images from outside the program: any bytes must decode to a whole image or to a
// clean error, never to a crash or to rows that do not match the size the decoder reports.
#include "tests/fuzz/FuzzTarget.hpp"

#include "engine/assets/Image.hpp"

#include <span>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = assets::decodeImage(std::span<const std::uint8_t>(data, size));
    if (const auto* image = std::get_if<assets::Image>(&result)) {
        FUZZ_CHECK(image->width > 0 && image->height > 0);
        FUZZ_CHECK(image->width <= assets::kMaxImageSide && image->height <= assets::kMaxImageSide);
        FUZZ_CHECK(image->channels == 3 || image->channels == 4);
        FUZZ_CHECK(image->pixels.size() ==
                   static_cast<std::size_t>(image->width) * image->height * image->channels);
    }
    return 0;
}
