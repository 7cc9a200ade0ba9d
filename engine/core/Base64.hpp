#pragma once
// Base64 (RFC 4648, standard alphabet, padded): the buffers glTF files embed as "data:" addresses,
// and the keys and signatures of the update check. libsodium does the work.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

std::string base64Encode(std::span<const std::uint8_t> bytes);
inline std::string base64Encode(std::string_view bytes) {
    return base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

namespace detail {
// Decodes into out[0, capacity); the decoded length, or nothing when the text is not valid Base64.
std::optional<std::size_t> base64DecodeInto(std::string_view text, void* out, std::size_t capacity);
} // namespace detail

// Nothing when the text is not valid Base64 (wrong character, length or padding, trailing text).
// `Bytes` is any contiguous byte container: std::string, std::vector<std::uint8_t>.
template <class Bytes = std::string>
std::optional<Bytes> base64Decode(std::string_view text) {
    Bytes out(text.size() / 4 * 3 + 3, typename Bytes::value_type{});
    const auto length = detail::base64DecodeInto(text, out.data(), out.size());
    if (!length) return std::nullopt;
    out.resize(*length);
    return out;
}

} // namespace core
