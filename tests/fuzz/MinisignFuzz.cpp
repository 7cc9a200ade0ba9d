// Public keys and signatures arrive as text (a build setting and the update answer): any text must parse
// or be refused with a reason, and no parsed pair may ever verify a file it was not made for.
#include "tests/fuzz/FuzzTarget.hpp"
#include "engine/core/Base64.hpp"

#include "engine/net/Minisign.hpp"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string keyError, sigError;
    const auto key = net::parseMinisignPublicKey(text, keyError);
    const auto sig = net::parseMinisignSignature(text, sigError);
    FUZZ_CHECK(key || !keyError.empty());
    FUZZ_CHECK(sig || !sigError.empty());

    // Split the input into a key and a signature at the first empty line, as a forger would try both.
    const auto cut = text.find("\n\n");
    if (cut != std::string_view::npos) {
        std::string e1, e2;
        const auto k = net::parseMinisignPublicKey(text.substr(0, cut), e1);
        const auto s = net::parseMinisignSignature(text.substr(cut + 2), e2);
        if (k && s) {
            net::Blake2b512 hash;
            hash.update({data, size});
            FUZZ_CHECK(net::verifyMinisign(*k, *s, hash.finish()).has_value());
        }
    }

    if (const auto decoded = core::base64Decode(text)) {
        const std::string again = core::base64Encode(*decoded);
        FUZZ_CHECK(core::base64Decode(again) == decoded);
    }
    return 0;
}
