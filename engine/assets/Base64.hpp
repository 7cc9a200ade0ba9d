#pragma once
// Base64 (RFC 4648, standard alphabet, with padding) for the buffers that glTF files embed as
// "data:" addresses.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

std::string base64Encode(std::span<const std::uint8_t> bytes);
// Nothing when the text is not valid Base64 (wrong character, wrong length or padding).
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

} // namespace assets
