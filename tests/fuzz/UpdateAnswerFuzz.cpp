// The update server's answer is outside input: any text must give an offer for this platform or an
// error to log. An offer carries a version that prints back to itself and the two fields the check needs.
#include "tests/fuzz/FuzzTarget.hpp"

#include "host/update/ReleaseAnswer.hpp"
#include "host/update/UpdateAddress.hpp"

#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto answer = host::parseReleaseAnswer(text, "linux-x86_64");
    if (const auto* offer = std::get_if<host::ReleaseOffer>(&answer)) {
        FUZZ_CHECK(!offer->url.empty() && !offer->signature.empty());
        const auto again = host::Semver::parse(offer->version.toString());
        FUZZ_CHECK(again && *again == offer->version);
        FUZZ_CHECK(offer->pubDate.empty() || host::isRfc3339DateTime(offer->pubDate));
    } else {
        FUZZ_CHECK(!std::get<host::ReleaseError>(answer).message.empty());
    }
    // The same bytes as a version and as a stored address template.
    if (const auto v = host::Semver::parse(text)) {
        const auto printed = host::Semver::parse(v->toString());
        FUZZ_CHECK(printed && *printed == *v && (*printed <=> *v) == 0);
    }
    (void)host::percentDecode(text);
    return 0;
}
