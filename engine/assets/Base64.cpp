/*
 * Converts between bytes and Base64 text, three bytes to four characters of six bits each. Both
 * directions gather a group in one 24-bit integer with the first byte on top, and the decoder's
 * lookup table is built at compile time from the encoder's alphabet, so the two cannot disagree.
 */
#include "engine/assets/Base64.hpp"

#include <array>

namespace assets {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> reverseTable() {
    std::array<std::int8_t, 256> t{};
    // -1 marks characters outside the alphabet; zero would not do, as it is the value of 'A'.
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kReverse = reverseTable();

} // namespace

std::string base64Encode(std::span<const std::uint8_t> b) {
    std::string out;
    out.reserve((b.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 because size() - 2 would wrap round for inputs under two bytes.
    for (; i + 2 < b.size(); i += 3) {
        const std::uint32_t v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    // One or two bytes are left. The single byte 77 gives 19 and 16, so "TQ==".
    if (i < b.size()) {
        const bool two = i + 1 < b.size();
        const std::uint32_t v = (b[i] << 16) | (two ? b[i + 1] << 8 : 0);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(two ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view t) {
    if (t.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(t.size() / 4 * 3);
    for (std::size_t i = 0; i < t.size(); i += 4) {
        const bool last = i + 4 == t.size();
        int pad = 0;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = t[i + k];
            // Padding counts only in the last two places of the final group; elsewhere '=' finds
            // -1 in the table and is rejected.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            const int d = kReverse[static_cast<unsigned char>(c)];
            if (d < 0 || pad > 0) return std::nullopt;  // no data after padding
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        // Each '=' takes away one byte: "TQ==" yields one, "TWE=" two.
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

} // namespace assets
