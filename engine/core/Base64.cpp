/*
 * Wraps libsodium's Base64 calls, adding the length bookkeeping and a strict check on where
 * decoding stopped.
 */
#include "engine/core/Base64.hpp"

#include <sodium.h>

namespace core {

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    // For 3 bytes this is 5: four characters plus the zero that sodium writes.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

namespace detail {
std::optional<std::size_t> base64DecodeInto(std::string_view text, void* out, std::size_t capacity) {
    std::size_t length = 0;
    const char* end = nullptr;
    // Given `end`, libsodium stops at a stray character and still reports success, so comparing
    // `end` is what refuses trailing text.
    if (sodium_base642bin(static_cast<unsigned char*>(out), capacity, text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    return length;
}
} // namespace detail

} // namespace core
