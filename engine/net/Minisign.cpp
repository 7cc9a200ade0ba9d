/*
 * Parses minisign key and signature texts and checks a signature against a file's BLAKE2b-512
 * hash. The parsers check every decoded length before copying into fixed-size fields, so
 * verification works on complete values. verifyMinisignFile streams the file through Blake2b512
 * and passes the digest to verifyMinisign, which decides. The verifiers return a reason on failure
 * and nothing on success, the reverse of the parsers, so an empty result there means the signature
 * is good.
 */
#include "engine/net/Minisign.hpp"

#include "engine/core/Base64.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

namespace net {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
// The final space belongs to the prefix: the comment text covered by the global signature starts
// right after it.
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init returns 1 when the library is already set up, so only a negative result is a
// failure. If the lambda throws, the flag stays unset and the next call tries again.
void initSodiumOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    });
}

// Splits into lines, accepting "\n" and "\r\n"; a final newline does not make an empty line.
std::vector<std::string_view> lines(std::string_view text) {
    // The views point into `text`, which must outlive them. An extra blank line at the end does
    // count: "a\n\n" gives "a" and "", so the parsers refuse a text padded that way.
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

} // namespace

// Bytes 01 to 08 in storage order come out as 0807060504030201.
std::string keyIdHex(const std::array<std::uint8_t, 8>& keyId) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // minisign stores the id little-endian and prints it as a number.
    for (auto it = keyId.rbegin(); it != keyId.rend(); ++it) {
        out += digits[*it >> 4];
        out += digits[*it & 15];
    }
    return out;
}

std::optional<MinisignPublicKey> parseMinisignPublicKey(std::string_view text, std::string& error) {
    const auto ls = lines(text);
    if (ls.size() != 2 || !ls[0].starts_with(kUntrusted)) {
        error = "a public key has two lines, the first an untrusted comment";
        return std::nullopt;
    }
    const auto raw = core::base64Decode(ls[1]);
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, which gives the copy offsets 2 and
    // 10 below.
    if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) {
        error = "the public key line is not an Ed25519 minisign key";
        return std::nullopt;
    }
    MinisignPublicKey key;
    std::memcpy(key.keyId.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

std::optional<MinisignSignature> parseMinisignSignature(std::string_view text, std::string& error) {
    const auto ls = lines(text);
    if (ls.size() != 4 || !ls[0].starts_with(kUntrusted) || !ls[2].starts_with(kTrusted)) {
        error = "a signature has four lines: untrusted comment, signature, trusted comment, global signature";
        return std::nullopt;
    }
    const auto raw = core::base64Decode(ls[1]);
    // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature.
    if (!raw || raw->size() != 74) {
        error = "the signature line is malformed";
        return std::nullopt;
    }
    if (raw->compare(0, 2, "ED") != 0) {
        // The two algorithm names differ only in the case of the second letter, so the comparison
        // must stay case-sensitive.
        error = raw->compare(0, 2, "Ed") == 0 ? "legacy (not prehashed) signatures are not accepted"
                                              : "unknown signature algorithm";
        return std::nullopt;
    }
    const auto global = core::base64Decode(ls[3]);
    if (!global || global->size() != 64) {
        error = "the global signature line is malformed";
        return std::nullopt;
    }
    MinisignSignature sig;
    std::memcpy(sig.keyId.data(), raw->data() + 2, 8);
    std::memcpy(sig.signature.data(), raw->data() + 10, 64);
    sig.trustedComment = std::string(ls[2].substr(kTrusted.size()));
    std::memcpy(sig.globalSignature.data(), global->data(), 64);
    return sig;
}

Blake2b512::Blake2b512() {
    initSodiumOnce();
    // No key is used, and the length of 64 must equal the size of the array finish() fills.
    crypto_generichash_init(&state_, nullptr, 0, 64);
}

void Blake2b512::update(std::span<const std::uint8_t> bytes) {
    crypto_generichash_update(&state_, bytes.data(), bytes.size());
}

// Ends the hash: the object takes no more data afterwards, so use a new one for each message.
std::array<std::uint8_t, 64> Blake2b512::finish() {
    std::array<std::uint8_t, 64> out{};
    crypto_generichash_final(&state_, out.data(), out.size());
    return out;
}

std::optional<std::string> verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                          const std::array<std::uint8_t, 64>& prehash) {
    initSodiumOnce();
    // Comparing ids first gives a clearer message when the wrong key is in use; the proof lies in
    // the two signature checks.
    if (key.keyId != signature.keyId)
        return "signed with key " + keyIdHex(signature.keyId) + ", expected key " + keyIdHex(key.keyId);
    if (crypto_sign_verify_detached(signature.signature.data(), prehash.data(), prehash.size(), key.key.data()) != 0)
        return std::string("the signature does not match the file");
    // The signed message is the 64 signature bytes followed directly by the comment, so a comment
    // of 10 bytes makes 74.
    std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
    if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(), key.key.data()) != 0)
        return std::string("the trusted comment's signature does not verify");
    return std::nullopt;
}

std::optional<std::string> verifyMinisignFile(const MinisignPublicKey& key, const MinisignSignature& signature,
                                              const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file.string();
    Blake2b512 hash;
    std::vector<std::uint8_t> buffer(1 << 16);
    // The last read usually comes up short and sets the fail bit, yet gcount() still tells how
    // much arrived: 150,000 bytes are hashed as 65,536, 65,536 and 18,928.
    while (in) {
        in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        hash.update(std::span(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    // Reaching the end sets the eof and fail bits as a matter of course, so only the bad bit marks
    // a read error.
    if (in.bad()) return "cannot read " + file.string();
    return verifyMinisign(key, signature, hash.finish());
}

} // namespace net
