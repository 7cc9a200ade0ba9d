// The whole update check against a local HTTPS server with its own certificate authority.
#include "engine/core/Log.hpp"
#include "host/update/BackgroundUpdateCheck.hpp"
#include "host/update/UpdateCheck.hpp"
#include "tests/host/update/ZipFixture.hpp"
#include "tests/support/HttpsTestServer.hpp"
#include "tests/support/MinisignFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <deque>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::HttpsTestServer;
using testing_support::MinisignTestKey;
using update_test::readFile;
using update_test::writeZip;

constexpr const char* kAnswerPath = "/vellorian/v1/linux/x86_64/0.0.1";
constexpr const char* kPackagePath = "/releases/vellorian-0.2.0.zip";
constexpr const char* kFetchFailed = "Could not fetch a valid release JSON from the remote";
const std::string kUpdatedProgram = "#!/bin/sh\necho 'Vellorian 0.2.0'\n";

// Answers the questions in order and remembers them; "no" once the answers run out.
struct ScriptedDialogs final : host::UpdateDialogs {
    std::deque<bool> answers;
    std::vector<std::pair<std::string, std::string>> asked;
    std::vector<fs::path> restarts;
    bool ask(const std::string& title, const std::string& text) override {
        asked.emplace_back(title, text);
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void tellToUsePackageManager() override { ++packageManagerNotices; }
    void restart(const fs::path& executable) override { restarts.push_back(executable); }
    int packageManagerNotices = 0;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<HttpsTestServer>();
        // One package for the whole suite: a ZIP records times, so a second one could differ from
        // what a case signed.
        writeZip(server_->folder() / "package.zip", {{"vellorian", kUpdatedProgram, 0755}, {"README", "0.2.0"}});
        package_ = readFile(server_->folder() / "package.zip");
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        root_ = server_->folder() / ("install-" + std::to_string(++serial_));
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "packages");
        std::ofstream(root_ / "bin" / "vellorian") << "old program";
        std::ofstream(root_ / "packages" / "terrain.pkg") << "player data";
        host::ProgramInstaller::writeManifest(root_ / "bin", {"vellorian"});
    }

    host::UpdateCheckSettings settings() const {
        host::UpdateCheckSettings s;
        s.productName = "Vellorian";
        s.target = {"0.0.1", "linux", "x86_64"};
        s.host = server_->host();
        s.endpointPath = "/vellorian/v1/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D";
        s.publicKey = key_.publicKeyBase64();
        s.programFolder = root_ / "bin";
        s.executableName = "vellorian";
        s.answerLimits.stallTimeout = s.packageLimits.stallTimeout = 400ms;
        s.answerLimits.totalDeadline = s.packageLimits.totalDeadline = 1500ms;
        s.caFile = server_->caFile();
        return s;
    }

    json answer(const std::string& version, const std::string& signature, const std::string& url) const {
        return {{"version", version}, {"notes", "New roads and walls."}, {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}, {"with_elevated_task", false}}}}}};
    }
    std::string goodSignature() const { return key_.signBase64(package_, "version:0.2.0 file:vellorian-0.2.0.zip"); }

    // Serves an offer of 0.2.0 and its package as given.
    void serve(const json& answerBody, const json& packageRoute) {
        fs::remove(server_->folder() / "package.served");
        std::ofstream(server_->folder() / "package.served", std::ios::binary) << package_;
        json package = packageRoute;
        if (!package.contains("body") && !package.contains("status"))
            package["file"] = (server_->folder() / "package.served").string();
        server_->setRoutes({{kAnswerPath, {{"body", answerBody.dump()}}}, {kPackagePath, package}});
    }
    void serveGoodOffer() { serve(answer("0.2.0", goodSignature(), server_->url(kPackagePath)), json::object()); }

    bool packageRequested() const { return packageRequests() > 0; }
    // Over the whole suite: compare before and after.
    std::ptrdiff_t packageRequests() const {
        const auto r = server_->requests();
        return std::count_if(r.begin(), r.end(), [](const std::string& line) { return line.starts_with(kPackagePath); });
    }
    void expectNothingInstalled() const {
        EXPECT_EQ(readFile(root_ / "bin" / "vellorian"), "old program");
        EXPECT_FALSE(fs::exists(root_ / "bin.previous"));
        EXPECT_FALSE(fs::exists(root_ / "bin.incoming"));
        EXPECT_FALSE(fs::exists(root_ / "bin.download"));
        EXPECT_EQ(readFile(root_ / "packages" / "terrain.pkg"), "player data");
    }

    static inline std::unique_ptr<HttpsTestServer> server_;
    static inline int serial_ = 0;
    static inline std::string package_;
    MinisignTestKey key_;
    fs::path root_;
    ScriptedDialogs dialogs_;
};

TEST_F(UpdateCheckTest, WithoutAServerNothingIsShownAndOneLineLogged) {
    struct Case {
        const char* name;
        std::string host;
        host::UpdateOutcome outcome;
        const char* logged;
        std::string publicKey = "";  // empty: the test key
    };
    const Case cases[] = {
        {"none configured", "", host::UpdateOutcome::Off, "no update server is configured"},
        {"nobody listening", "127.0.0.1:1", host::UpdateOutcome::Failed, kFetchFailed},
        {"unknown name", "updates.invalid", host::UpdateOutcome::Failed, kFetchFailed},
        {"unusable key", server_->host(), host::UpdateOutcome::Off, "the configured public key is not usable",
         testing_support::base64("untrusted comment: x\nRWQ=\n")},
    };
    for (const auto& c : cases) {
        core::LogCapture log;
        auto s = settings();
        s.host = c.host;
        if (!c.publicKey.empty()) s.publicKey = c.publicKey;
        EXPECT_EQ(host::runUpdateCheck(s, dialogs_), c.outcome) << c.name;
        ASSERT_EQ(log.messages().size(), 1u) << c.name;
        EXPECT_EQ(log.count(c.logged), 1u) << c.name << ": " << log.messages()[0];
    }
    EXPECT_TRUE(dialogs_.asked.empty());
}

TEST_F(UpdateCheckTest, AnOfferThatIsNotNewerShowsNothing) {
    for (const char* version : {"0.0.1", "0.0.1-rc.1", "0.0.0"}) {
        serve(answer(version, goodSignature(), server_->url(kPackagePath)), json::object());
        EXPECT_EQ(host::runUpdateCheck(settings(), dialogs_), host::UpdateOutcome::UpToDate) << version;
    }
    EXPECT_TRUE(dialogs_.asked.empty());
    EXPECT_THAT(server_->requests(), ::testing::Contains(std::string(kAnswerPath) + " application/json"));
}

TEST_F(UpdateCheckTest, ANewerOfferAsksThePlayerAndNoDownloadsNothing) {
    auto offer = answer("0.2.0", goodSignature(), server_->url(kPackagePath));
    offer["notes"] = "New roads.\x1b[2J\nWalls.";
    serve(offer, json::object());
    EXPECT_EQ(host::runUpdateCheck(settings(), dialogs_), host::UpdateOutcome::Declined);
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    EXPECT_EQ(dialogs_.asked[0].first, "A new version of Vellorian is available! ");
    EXPECT_EQ(dialogs_.asked[0].second,
              "Vellorian 0.2.0 is now available -- you have 0.0.1.\n\nWould you like to install it now?\n\n"
              "Release Notes:\nNew roads.[2J\nWalls.");
    EXPECT_FALSE(packageRequested());
    expectNothingInstalled();
}

TEST_F(UpdateCheckTest, AVerifiedPackageIsInstalledAndARestartOffered) {
    for (const bool restart : {true, false}) {
        SetUp();  // a fresh program folder for each answer
        serveGoodOffer();
        ScriptedDialogs dialogs;
        dialogs.answers = {true, restart};
        EXPECT_EQ(host::runUpdateCheck(settings(), dialogs),
                  restart ? host::UpdateOutcome::Restarting : host::UpdateOutcome::Installed);
        EXPECT_THAT(server_->requests(), ::testing::Contains(std::string(kPackagePath) + " application/octet-stream"));
        EXPECT_EQ(readFile(root_ / "bin" / "vellorian"), kUpdatedProgram);
        EXPECT_EQ(readFile(root_ / "bin.previous" / "vellorian"), "old program");  // until the new one starts
        EXPECT_EQ(readFile(root_ / "packages" / "terrain.pkg"), "player data");
        EXPECT_FALSE(fs::exists(root_ / "bin.download"));
        ASSERT_EQ(dialogs.asked.size(), 2u);
        EXPECT_EQ(dialogs.asked[1].first, "Ready to Restart");
        EXPECT_EQ(dialogs.asked[1].second,
                  "The installation was successful, do you want to restart the application now?");
        EXPECT_EQ(dialogs.restarts, restart ? std::vector<fs::path>{root_ / "bin" / "vellorian"} : std::vector<fs::path>{});
    }
}

// A copy that the update may not replace is found out before anything is downloaded.
TEST_F(UpdateCheckTest, AYesChangesNothingWhereTheGameDoesNotOwnItsFolder) {
    struct Case {
        const char* name;
        std::function<void(host::UpdateCheckSettings&)> arrange;
        host::UpdateOutcome outcome;
        const char* logged;
        int notices;
    };
    const Case cases[] = {
        {"installed by the package manager", [](auto& s) { s.packageManaged = true; }, host::UpdateOutcome::PackageManaged,
         "left to the system's package manager", 1},
        {"a foreign file in the program folder", [&](auto&) { std::ofstream(root_ / "bin" / "other") << "another's"; },
         host::UpdateOutcome::Failed, "Update refused: the program folder", 0},
        {"a build folder without a manifest", [&](auto&) { fs::remove(root_ / "bin" / host::ProgramInstaller::kManifestName); },
         host::UpdateOutcome::Failed, "has no list of installed files", 0},
    };
    for (const auto& c : cases) {
        SetUp();
        serveGoodOffer();
        auto s = settings();
        c.arrange(s);
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        core::LogCapture log;
        const auto downloadsBefore = packageRequests();
        EXPECT_EQ(host::runUpdateCheck(s, dialogs), c.outcome) << c.name;
        EXPECT_EQ(log.count(c.logged), 1u) << c.name << ": " << ::testing::PrintToString(log.messages());
        EXPECT_EQ(dialogs.asked.size(), 1u) << c.name;  // the offer, never the restart
        EXPECT_EQ(dialogs.packageManagerNotices, c.notices) << c.name;
        EXPECT_EQ(packageRequests(), downloadsBefore) << c.name;
        EXPECT_EQ(readFile(root_ / "bin" / "vellorian"), "old program") << c.name;
        EXPECT_FALSE(fs::exists(root_ / "bin.previous")) << c.name;
        if (fs::exists(root_ / "bin" / "other")) {
            EXPECT_EQ(readFile(root_ / "bin" / "other"), "another's");
        }
    }
}

// Each refusal: logged, nothing installed, no second question, the check simply ends.
TEST_F(UpdateCheckTest, FailsClosed) {
    const MinisignTestKey otherKey;
    MinisignTestKey otherId = key_;
    otherId.keyId[0] ^= 1;
    const std::string url = server_->url(kPackagePath);
    const std::string comment = "version:0.2.0 file:vellorian-0.2.0.zip";
    const std::string port = std::to_string(server_->port());
    struct Case {
        const char* name;
        json answer;
        json packageRoute;
        std::function<void(host::UpdateCheckSettings&)> adjust;
        const char* logged;
        bool asks = true;  // whether the offer gets as far as the question
    };
    const Case cases[] = {
        {"certificate from an unknown authority", answer("0.2.0", goodSignature(), url), json::object(),
         [&](auto& s) { s.caFile = server_->otherCaFile(); }, kFetchFailed, false},
        {"signed by another key", answer("0.2.0", otherKey.signBase64(package_, comment), url), json::object(), {},
         "Update refused: signed with key", true},
        {"key id differs", answer("0.2.0", otherId.signBase64(package_, comment), url), json::object(), {},
         "Update refused: signed with key", true},
        {"changed after signing", answer("0.2.0", key_.signBase64(package_ + "x", comment), url), json::object(), {},
         "Update refused: the signature does not match the file", true},
        {"signature not minisign", answer("0.2.0", testing_support::base64("hello"), url), json::object(), {},
         "Update refused: a signature has four lines", true},
        {"signed for an older version",
         answer("0.2.0", key_.signBase64(package_, "version:0.0.1 file:vellorian-0.2.0.zip"), url), json::object(), {},
         "Update refused: the package is signed for version 0.0.1, not 0.2.0", true},
        {"signed as another file",
         answer("0.2.0", key_.signBase64(package_, "version:0.2.0 file:other.zip"), url), json::object(), {},
         "is signed as \"other.zip\"", true},
        {"minisign's default comment", answer("0.2.0", key_.signBase64(package_, "timestamp:1\tfile:x"), url),
         json::object(), {}, "does not name a version and a file", true},
        {"package over the size cap", answer("0.2.0", goodSignature(), url), json::object(),
         [](auto& s) { s.packageLimits.maxBytes = 100; }, "Update download refused: answer too large", true},
        {"package stalls", answer("0.2.0", goodSignature(), url), json{{"body", "PK"}, {"stall_after", 1}}, {},
         "Update download refused: server stalled", true},
        {"package past its deadline", answer("0.2.0", goodSignature(), url),
         json{{"body", std::string(100, 'x')}, {"drip_ms", 100}}, {}, "Update download refused: deadline passed", true},
        {"package missing", answer("0.2.0", goodSignature(), url), json{{"status", 404}, {"body", "gone"}}, {},
         "Download request failed with status: 404", true},
        {"package on another host", answer("0.2.0", goodSignature(), "https://localhost:" + port + kPackagePath),
         json::object(), {}, "Update download refused: address is not on 127.0.0.1", true},
        {"package over http", answer("0.2.0", goodSignature(), "http://127.0.0.1:" + port + kPackagePath),
         json::object(), {}, "Update download refused: not an https address", true},
        {"package redirected off the host", answer("0.2.0", goodSignature(), url),
         json{{"status", 302}, {"headers", {{"Location", "https://localhost:" + port + "/x.zip"}}}}, {},
         "Update download refused: redirect leaves 127.0.0.1", true},
        {"answer over 64 KiB", [&] { auto a = answer("0.2.0", goodSignature(), url); a["notes"] = std::string(70000, 'n'); return a; }(),
         json::object(), {}, kFetchFailed, false},
        {"answer without url", json{{"version", "0.2.0"}, {"platforms", {{"linux-x86_64", {{"signature", "x"}}}}}},
         json::object(), {}, "the `url` field was not set on the updater response", false},
        {"answer without signature", json{{"version", "0.2.0"}, {"platforms", {{"linux-x86_64", {{"url", url}}}}}},
         json::object(), {}, "the `signature` field was not set on the updater response", false},
        {"answer with a bad date", [&] { auto a = answer("0.2.0", goodSignature(), url); a["pub_date"] = "soon"; return a; }(),
         json::object(), {}, "invalid value for `pub_date`: soon", false},
    };
    for (const auto& c : cases) {
        SetUp();
        serve(c.answer, c.packageRoute);
        auto s = settings();
        if (c.adjust) c.adjust(s);
        ScriptedDialogs dialogs;
        dialogs.answers = {true, true};
        core::LogCapture log;
        EXPECT_EQ(host::runUpdateCheck(s, dialogs), host::UpdateOutcome::Failed) << c.name;
        EXPECT_EQ(log.count(c.logged), 1u) << c.name << ": " << ::testing::PrintToString(log.messages());
        EXPECT_EQ(dialogs.asked.size(), c.asks ? 1u : 0u) << c.name;
        EXPECT_TRUE(dialogs.restarts.empty()) << c.name;
        expectNothingInstalled();
    }
}

TEST_F(UpdateCheckTest, AnswersAreStalledOrRedirectedAway) {
    const std::string port = std::to_string(server_->port());
    const json cases[] = {
        {{"body", "{\"version\":"}, {"stall_after", 5}},
        {{"status", 302}, {"headers", {{"Location", "http://127.0.0.1:" + port + "/a"}}}},
        {{"status", 302}, {"headers", {{"Location", "https://localhost:" + port + "/a"}}}},
        {{"status", 500}, {"body", "oops"}},
    };
    for (const auto& route : cases) {
        server_->setRoutes({{kAnswerPath, route}});
        core::LogCapture log;
        EXPECT_EQ(host::runUpdateCheck(settings(), dialogs_), host::UpdateOutcome::Failed) << route.dump();
        EXPECT_EQ(log.count(kFetchFailed), 1u) << route.dump();
    }
    EXPECT_TRUE(dialogs_.asked.empty());
}

// Ending the program mid-check: the check stops at once, silently.
TEST_F(UpdateCheckTest, ABackgroundCheckStopsWhenTheProgramEnds) {
    server_->setRoutes({{kAnswerPath, {{"body", "{}"}, {"stall_after", 0}}}});
    auto s = settings();
    s.answerLimits.stallTimeout = s.answerLimits.totalDeadline = 60s;
    std::ofstream(root_ / "bin.previous") << "left by the last update";  // this start is the new program's first
    core::LogCapture log;
    {
        host::BackgroundUpdateCheck check(s, dialogs_);
        for (int i = 0; i < 500 && server_->requests().empty(); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(server_->requests().empty()) << "the check never reached the server";
        EXPECT_TRUE(check.running());
    }
    EXPECT_EQ(log.count(kFetchFailed), 0u);
    EXPECT_FALSE(fs::exists(root_ / "bin.previous"));
}

} // namespace
