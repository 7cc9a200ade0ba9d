#pragma once
// minisign public keys and signatures (Ed25519), and their verification with libsodium.
//
// Public key text (two lines):   "untrusted comment: ..." / Base64("Ed" + key id[8] + key[32])
// Signature text (four lines):   "untrusted comment: ..." / Base64(algorithm[2] + key id[8] + sig[64])
//                                 "trusted comment: ..."   / Base64(global sig[64])
// Only prehashed signatures (algorithm "ED": the Ed25519 signature covers BLAKE2b-512 of the file) are
// accepted, so a package of any size is verified while it streams from disk. The global signature
// covers sig[64] + the trusted comment, so the comment (which names the version) cannot be swapped.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <sodium/crypto_generichash.h>

namespace net {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 64> signature{};
    std::string trustedComment;  // without the "trusted comment: " prefix
    std::array<std::uint8_t, 64> globalSignature{};
};

// Both parsers take the files' text and set `error` to the reason when they give nothing.
std::optional<MinisignPublicKey> parseMinisignPublicKey(std::string_view text, std::string& error);
std::optional<MinisignSignature> parseMinisignSignature(std::string_view text, std::string& error);

// The key id as minisign prints it (16 upper-case hex digits, most significant byte first).
std::string keyIdHex(const std::array<std::uint8_t, 8>& keyId);

// Incremental BLAKE2b-512, the prehash of "ED" signatures.
class Blake2b512 {
public:
    Blake2b512();
    void update(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, 64> finish();
private:
    crypto_generichash_state state_;
};

// Checks, in order: the key id matches, the signature over the prehash verifies, the global signature
// over signature + trusted comment verifies. Returns the reason on failure, nothing on success.
std::optional<std::string> verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                          const std::array<std::uint8_t, 64>& prehash);
// Same, hashing the file as it reads it.
std::optional<std::string> verifyMinisignFile(const MinisignPublicKey& key, const MinisignSignature& signature,
                                              const std::filesystem::path& file);

} // namespace net
