/*
 * Produces minisign key and signature texts from a random libsodium key pair. The same key id goes
 * into the public key and each signature, which lets a verifier pair them up. Signing is done in
 * two layers: one signature over the data's hash, and a second over that signature plus the
 * trusted comment.
 */
#include "tests/support/MinisignFixture.hpp"
#include "engine/core/Base64.hpp"

#include "engine/net/Minisign.hpp"

#include <sodium.h>

#include <span>
#include <stdexcept>

namespace testing_support {

std::string base64(std::string_view bytes) {
    return core::base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

MinisignTestKey::MinisignTestKey() {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // an error.
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    randombytes_buf(keyId.data(), keyId.size());
}

std::string MinisignTestKey::publicKeyText() const {
    // 2 + 8 + 32 = 42 bytes, which is 56 Base64 characters.
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(keyId.data()), keyId.size());
    raw.append(reinterpret_cast<const char*>(publicKey.data()), publicKey.size());
    return "untrusted comment: minisign public key " + net::keyIdHex(keyId) + "\n" + base64(raw) + "\n";
}

std::string MinisignTestKey::publicKeyBase64() const { return base64(publicKeyText()); }

std::string MinisignTestKey::sign(std::string_view data, const std::string& trustedComment) const {
    // An unkeyed 64-byte BLAKE2b hash. The signature covers this hash rather than the data itself,
    // which the "ED" tag below declares; the public key keeps "Ed".
    std::array<std::uint8_t, 64> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    std::array<std::uint8_t, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), secretKey.data());
    // Raw signature bytes followed by the comment, with no separator or newline. Changing either
    // one invalidates the global signature.
    std::string global(reinterpret_cast<const char*>(signature.data()), signature.size());
    global += trustedComment;
    std::array<std::uint8_t, 64> globalSignature{};
    crypto_sign_detached(globalSignature.data(), nullptr, reinterpret_cast<const unsigned char*>(global.data()),
                         global.size(), secretKey.data());
    std::string line = "ED";
    line.append(reinterpret_cast<const char*>(keyId.data()), keyId.size());
    line.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    // The first line is covered by neither signature, so its text can change without affecting
    // verification.
    return "untrusted comment: signature from a test key\n" + base64(line) + "\ntrusted comment: " + trustedComment +
           "\n" + base64(std::string_view(reinterpret_cast<const char*>(globalSignature.data()), 64)) + "\n";
}

std::string MinisignTestKey::signBase64(std::string_view data, const std::string& trustedComment) const {
    return base64(sign(data, trustedComment));
}

} // namespace testing_support
