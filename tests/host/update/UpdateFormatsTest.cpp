#include "engine/core/Base64.hpp"
#include "engine/net/Minisign.hpp"
#include "host/app/AppConfig.hpp"
#include "host/update/ReleaseAnswer.hpp"
#include "host/update/UpdateAddress.hpp"
#include "host/update/UpdateCheck.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using host::Semver;

TEST(UpdateAddressTest, TheStoredTemplateDecodesAndTakesThisBuildsValues) {
    const auto decoded =
        host::percentDecode("/vellorian/v1/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, "/vellorian/v1/{{target}}/{{arch}}/{{current_version}}");
    const host::UpdateTarget target{"0.0.1", "linux", "x86_64"};
    EXPECT_EQ(host::substituteUpdatePlaceholders(*decoded, target), "/vellorian/v1/linux/x86_64/0.0.1");
    EXPECT_EQ(target.platformKey(), "linux-x86_64");
    EXPECT_EQ(host::substituteUpdatePlaceholders("{{arch}}-{{arch}}", target), "x86_64-x86_64");

    for (const char* bad : {"%", "%7", "%zz", "/a%G1"}) EXPECT_FALSE(host::percentDecode(bad)) << bad;
    EXPECT_EQ(host::percentDecode("a%2fb%2F"), "a/b/");
}

// A malformed built-in key or address would turn the check off in every shipped program.
TEST(UpdateAddressTest, TheBuiltInSettingsAreUsable) {
    const auto& u = host::kAppConfig.updater;
    ASSERT_EQ(u.publicKey.size(), 152u);
    const auto keyText = core::base64Decode(u.publicKey);
    ASSERT_TRUE(keyText);
    std::string error;
    EXPECT_TRUE(net::parseMinisignPublicKey(*keyText, error)) << error;
    const auto path = host::percentDecode(u.endpointPath);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/vellorian/v1/{{target}}/{{arch}}/{{current_version}}");
    EXPECT_TRUE(Semver::parse(host::kAppConfig.versionText));
}

TEST(SemverTest, ParsesOnlySemanticVersions) {
    for (const char* good : {"0.0.1", "1.2.3", "10.20.30", "1.0.0-alpha.1", "1.0.0+build.5", "1.0.0-rc.1+b"})
        EXPECT_TRUE(Semver::parse(good)) << good;
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "v1.2.3", "1.2.x", "1..3",
                            "1.2.3+", "1.2.3-a..b", " 1.2.3", "99999999999999999999.0.0"})
        EXPECT_FALSE(Semver::parse(bad)) << bad;
}

TEST(SemverTest, OrdersByPrecedence) {
    // Each is lower than the next (semver.org's example chain of pre-releases, plus numbers).
    const char* chain[] = {"0.0.1-alpha", "0.0.1", "0.0.2", "0.1.0", "0.10.0", "1.0.0-alpha", "1.0.0-alpha.1",
                           "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0",
                           "2.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
        EXPECT_LT(*Semver::parse(chain[i]), *Semver::parse(chain[i + 1])) << chain[i] << " < " << chain[i + 1];
    EXPECT_EQ(*Semver::parse("1.0.0+a"), *Semver::parse("1.0.0+b"));  // build metadata does not count
    EXPECT_EQ(Semver::parse("1.0.0-rc.1+b7")->toString(), "1.0.0-rc.1+b7");
}

TEST(ReleaseAnswerTest, ReadsTheOfferForThisPlatform) {
    const auto parsed = host::parseReleaseAnswer(R"({"version":"0.2.0","notes":"New roads","pub_date":"2026-12-01T10:00:00Z",
        "platforms":{"linux-x86_64":{"url":"https://u/p.zip","signature":"c2ln","with_elevated_task":false},
                     "windows-x86_64":{"url":"https://u/w.msi","signature":"d2lu"}}})",
                                                 "linux-x86_64");
    const auto* offer = std::get_if<host::ReleaseOffer>(&parsed);
    ASSERT_TRUE(offer) << std::get<host::ReleaseError>(parsed).message;
    EXPECT_EQ(offer->version.toString(), "0.2.0");
    EXPECT_EQ(offer->notes, "New roads");
    EXPECT_EQ(offer->url, "https://u/p.zip");
    EXPECT_EQ(offer->signature, "c2ln");
}

TEST(ReleaseAnswerTest, EachFaultHasItsLogText) {
    const std::string invalid = "Could not fetch a valid release JSON from the remote";
    const std::string platform = R"("platforms":{"linux-x86_64":{"url":"https://u/p","signature":"s"}})";
    struct Case {
        std::string json;
        std::string message;
    };
    const Case cases[] = {
        {"not json", invalid},
        {"[1,2]", invalid},
        {R"({"notes":"x",)" + platform + "}", invalid},
        {R"({"version":"latest",)" + platform + "}", invalid},
        {R"({"version":1,)" + platform + "}", invalid},
        {R"({"version":"1.0.0"})", invalid},
        {R"({"version":"1.0.0","notes":5,)" + platform + "}", invalid},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
         "the `url` field was not set on the updater response"},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://u/p"}}})",
         "the `signature` field was not set on the updater response"},
        {R"({"version":"1.0.0","pub_date":"yesterday",)" + platform + "}", "invalid value for `pub_date`: yesterday"},
        {R"({"version":"1.0.0","pub_date":"2026-02-30T10:00:00Z",)" + platform + "}",
         "invalid value for `pub_date`: 2026-02-30T10:00:00Z"},
        {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
         "the updater response offers nothing for the platform `linux-x86_64`"},
    };
    for (const auto& c : cases) {
        const auto parsed = host::parseReleaseAnswer(c.json, "linux-x86_64");
        const auto* error = std::get_if<host::ReleaseError>(&parsed);
        ASSERT_TRUE(error) << c.json;
        EXPECT_EQ(error->message, c.message) << c.json;
    }
}

TEST(ReleaseAnswerTest, DatesFollowRfc3339) {
    for (const char* good : {"2026-12-01T10:00:00Z", "2024-02-29T23:59:60+01:00", "2026-01-01 00:00:00.123-05:30"})
        EXPECT_TRUE(host::isRfc3339DateTime(good)) << good;
    for (const char* bad : {"2026-12-01", "2025-02-29T10:00:00Z", "2026-13-01T10:00:00Z", "2026-12-01T24:00:00Z",
                            "2026-12-01T10:00:00", "2026-12-01T10:00:00+25:00", "2026-12-01T10:00:00Zjunk"})
        EXPECT_FALSE(host::isRfc3339DateTime(bad)) << bad;
}

// The server is outside input: a huge or deeply nested date is refused like any bad date, on a
// thread with the update thread's stack, without the checker or the log line recursing over it.
TEST(ReleaseAnswerTest, AHugeOrNestedDateIsRefusedWithoutCrashing) {
    const std::string platform = R"("platforms":{"linux-x86_64":{"url":"https://u/p","signature":"s"}})";
    const std::string prefix = "invalid value for `pub_date`: ";
    struct Case {
        const char* name;
        std::string value;  // the JSON value of pub_date
        std::string shown;  // how the log line starts after the prefix
    };
    const std::string longDigits(64 << 10, '1');
    const Case cases[] = {
        {"64 KiB", "\"" + longDigits + "\"", "1111"},
        {"1 MiB", "\"2026-12-01T10:00:00" + std::string(1 << 20, '0') + "Z\"", "2026-12-01T10:00:00000"},
        {"64 KiB of fraction, no zone", "\"2026-12-01T10:00:00." + std::string(64 << 10, '5') + "\"", "2026-12-01T10:00:00.555"},
        {"nested 100000 deep", std::string(100000, '[') + std::string(100000, ']'), "["},
        {"a number", "20261201", "20261201"},
    };
    for (const auto& c : cases) {
        std::string message;
        std::thread([&] {
            const auto parsed = host::parseReleaseAnswer(R"({"version":"1.0.0","pub_date":)" + c.value + "," + platform + "}",
                                                         "linux-x86_64");
            if (const auto* error = std::get_if<host::ReleaseError>(&parsed)) message = error->message;
        }).join();
        ASSERT_TRUE(message.starts_with(prefix + c.shown)) << c.name << ": " << message.substr(0, 200);
        EXPECT_LE(message.size(), prefix.size() + 200) << c.name << ": the log line carries the whole value";
    }
}

TEST(UpdateTextsTest, ReleaseNotesStayPlainText) {
    EXPECT_EQ(host::plainText("Roads\r\n\tand \x1b[31mred\x1b[0m\x7f walls\n"), "Roads\n\tand [31mred[0m walls\n");
}

} // namespace
