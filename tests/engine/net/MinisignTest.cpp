/*
 * Checks the parsing of minisign public keys and signatures, and the verification of a file
 * against them. MinisignTestKey makes keys and signatures in memory; verdict() takes them through
 * parsing, hashing and verification and returns the refusal as text, which the tables compare by a
 * part of its wording. The last test exchanges files with the installed minisign program in both
 * directions.
 */
#include "engine/core/Base64.hpp"
#include "engine/net/Minisign.hpp"
#include "tests/support/MinisignFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using testing_support::base64;
using testing_support::MinisignTestKey;

// Verification takes the 64-byte BLAKE2b digest of the file rather than its bytes, so tests on
// in-memory data hash it here first.
std::array<std::uint8_t, 64> prehash(std::string_view data) {
    net::Blake2b512 hash;
    hash.update(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    return hash.finish();
}

// Verifies `signatureText` over `data` with `key`; the refusal, or "" when it verifies.
std::string verdict(const MinisignTestKey& key, const std::string& signatureText, std::string_view data) {
    // The prefixes tell a parse failure from a refusal by the verification itself, which comes
    // back without one.
    std::string error;
    const auto pk = net::parseMinisignPublicKey(key.publicKeyText(), error);
    if (!pk) return "key: " + error;
    const auto sig = net::parseMinisignSignature(signatureText, error);
    if (!sig) return "signature: " + error;
    return net::verifyMinisign(*pk, *sig, prehash(data)).value_or("");
}

TEST(MinisignTest, PublicKeyTextIsParsedOrRefusedWithAReason) {
    const MinisignTestKey key;
    // Keeps its final newline, which the CRLF row cuts off and replaces with \r\n.
    const std::string line2 = key.publicKeyText().substr(key.publicKeyText().find('\n') + 1);
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // A decoded key is 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all. "Ed12345678"
    // stops after the id; "XX" with 40 more bytes has the right length, so only its algorithm can
    // be the reason for refusal.
    const Case cases[] = {
        {"both lines", key.publicKeyText(), true},
        {"CRLF line ends", "untrusted comment: x\r\n" + line2.substr(0, line2.size() - 1) + "\r\n", true},
        {"key line only", line2, false},
        {"not Base64", "untrusted comment: x\n!!!!\n", false},
        {"too short", "untrusted comment: x\n" + base64("Ed12345678") + "\n", false},
        {"another algorithm", "untrusted comment: x\n" + base64("XX" + std::string(40, 'a')) + "\n", false},
        {"three lines", key.publicKeyText() + "extra\n", false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto parsed = net::parseMinisignPublicKey(c.text, error);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.name;
        if (parsed) EXPECT_EQ(parsed->keyId, key.keyId) << c.name;
        else EXPECT_FALSE(error.empty()) << c.name;
    }
    // Base64 writes 3 bytes as 4 characters, so 152 characters hold 112 to 114 bytes, more than a
    // bare 42-byte key, which takes 56.
    EXPECT_EQ(key.publicKeyBase64().size(), 152u);
}

TEST(MinisignTest, OnlyAnUntouchedSignatureByTheExpectedKeyVerifies) {
    const MinisignTestKey key, other;
    // With the copied id its signature gets past the key id comparison and has to fail on the
    // signature itself, so its row expects another refusal than the "another key" row.
    MinisignTestKey sameIdOtherKey;
    sameIdOtherKey.keyId = key.keyId;  // a forger can copy the id, not the key
    const std::string data = "the package bytes";
    const std::string good = key.sign(data, "version:1.0.0 file:p.zip");

    std::string changedComment = good;
    // 13 is the length of "version:1.0.0". Only the comment changes, so the signature over the
    // file still holds and the one covering the comment must catch it.
    changedComment.replace(changedComment.find("version:1.0.0"), 13, "version:9.0.0");
    std::string legacy = good;
    {
        // Cuts out the second line, the Base64 signature, to change one byte of its algorithm mark
        // and put it back at the same length.
        const auto start = legacy.find('\n') + 1, end = legacy.find('\n', start);
        auto raw = *core::base64Decode(legacy.substr(start, end - start));
        raw[1] = 'd';  // "Ed": the signature covers the raw file
        legacy.replace(start, end - start, base64(raw));
    }
    struct Case {
        const char* name;
        std::string signature;
        std::string data;
        std::string expect;  // "" verifies; else a part of the refusal
    };
    // In the truncated row rfind finds the third line's "trusted"; find would stop inside
    // "untrusted" on the first. Two of the four lines remain.
    const Case cases[] = {
        {"valid", good, data, ""},
        {"file changed after signing", good, data + "!", "does not match the file"},
        {"another key", other.sign(data, "version:1.0.0 file:p.zip"), data, "expected key"},
        {"same key id, another key", sameIdOtherKey.sign(data, "version:1.0.0 file:p.zip"), data, "does not match"},
        {"trusted comment changed", changedComment, data, "trusted comment"},
        {"legacy algorithm", legacy, data, "legacy"},
        {"truncated", good.substr(0, good.rfind("trusted")), data, "four lines"},
    };
    for (const auto& c : cases) {
        const std::string got = verdict(key, c.signature, c.data);
        // The empty case needs an exact comparison: find("") succeeds in any text, so a refusal
        // would pass as valid.
        if (c.expect.empty()) EXPECT_EQ(got, "") << c.name;
        else EXPECT_NE(got.find(c.expect), std::string::npos) << c.name << ": " << got;
    }
}

// The format is minisign's own: what the minisign program signs, we verify, and what our test
// signer makes, minisign verifies (so the test signer cannot drift from the real format).
TEST(MinisignTest, AgreesWithTheMinisignProgram) {
    // A missing program fails the test instead of skipping it, so the comparison with the real
    // format cannot drop out unnoticed.
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_FAIL() << "minisign is not installed";
    const auto dir = std::filesystem::temp_directory_path() / ("minisign-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    // The temporary stream closes at the end of the statement, so the contents are on disk before
    // minisign reads them.
    std::ofstream(dir / "package.zip") << "release contents";
    // -W makes a key without a password; otherwise minisign would prompt for one.
    ASSERT_EQ(std::system(("minisign -G -W -p " + d + "/k.pub -s " + d + "/k.key >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("minisign -S -s " + d + "/k.key -m " + d + "/package.zip -t 'version:2.0.0 file:package.zip'"
                           " >/dev/null 2>&1").c_str()), 0);
    auto slurp = [](const std::filesystem::path& p) {
        std::stringstream s;
        s << std::ifstream(p).rdbuf();
        return s.str();
    };
    std::string error;
    const auto key = net::parseMinisignPublicKey(slurp(dir / "k.pub"), error);
    ASSERT_TRUE(key) << error;
    const auto sig = net::parseMinisignSignature(slurp(dir / "package.zip.minisig"), error);
    ASSERT_TRUE(sig) << error;
    EXPECT_EQ(sig->trustedComment, "version:2.0.0 file:package.zip");
    EXPECT_EQ(net::verifyMinisignFile(*key, *sig, dir / "package.zip"), std::nullopt);

    const MinisignTestKey ours;
    std::ofstream(dir / "ours.pub") << ours.publicKeyText();
    std::ofstream(dir / "package.zip.ours") << ours.sign("release contents", "version:2.0.0 file:package.zip");
    // -x names our signature, because by default minisign would read package.zip.minisig, the one
    // it made itself above.
    EXPECT_EQ(std::system(("minisign -V -q -p " + d + "/ours.pub -m " + d + "/package.zip -x " + d +
                           "/package.zip.ours >/dev/null 2>&1").c_str()), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
