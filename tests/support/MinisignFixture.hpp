#pragma once
// Keys and signatures in minisign's format, made with libsodium, so tests can sign packages both
// correctly and wrongly.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

class MinisignTestKey {
public:
    MinisignTestKey();  // a fresh random key pair with a random key id

    std::string publicKeyText() const;    // the two-line public key file
    std::string publicKeyBase64() const;  // Base64 of that file (152 characters)
    // The four-line signature file of a prehashed ("ED") signature.
    std::string sign(std::string_view data, const std::string& trustedComment) const;
    std::string signBase64(std::string_view data, const std::string& trustedComment) const;

    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> publicKey{};
    std::array<std::uint8_t, 64> secretKey{};
};

std::string base64(std::string_view bytes);

} // namespace testing_support
