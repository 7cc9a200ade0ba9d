/*
 * Runs net::httpsGet against a local HTTPS server and checks what it delivers, and which error it
 * gives for each kind of refusal. One server serves the whole suite; a test sets the routes it
 * needs, takes a request from the fixture and changes it where the case calls for that. Bodies
 * arrive either in a string or through a callback that can stop the transfer.
 */
#include "engine/net/HttpsClient.hpp"
#include "tests/support/HttpsTestServer.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using testing_support::HttpsTestServer;
using nlohmann::json;

// The server is static and shared by the tests, so routes outlive the test that set them; set your
// own before making a request.
class HttpsClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<HttpsTestServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    // Short limits, so a refusal shows within a second or two.
    net::HttpRequest request(const std::string& path) const {
        // The stall limit lies well below the total deadline, so the two can be told apart: a body
        // that stops is refused after 400 ms, while one that keeps trickling lasts until 1500 ms.
        return net::HttpRequest{.url = server_->url(path), .accept = "application/json", .allowedHost = "127.0.0.1",
                                .limits = {.maxBytes = 1000, .stallTimeout = 400ms, .totalDeadline = 1500ms},
                                .caFile = server_->caFile(), .cancel = nullptr};
    }
    static inline std::unique_ptr<HttpsTestServer> server_;
};

TEST_F(HttpsClientTest, FetchesTheBodyWithTheAcceptHeader) {
    server_->setRoutes({{"/answer", {{"body", "{\"version\":\"1.0.0\"}"}}}});
    std::string body;
    const auto result = net::httpsGet(request("/answer"), body);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(body, "{\"version\":\"1.0.0\"}");
    // The server's log holds the path and the Accept header it received, so this proves the header
    // was really sent.
    EXPECT_EQ(server_->requests().back(), "/answer application/json");
}

TEST_F(HttpsClientTest, FollowsARedirectThatStaysOnTheServer) {
    // The Location is relative, so the client has to resolve it against the first URL; finalUrl
    // below is the absolute result.
    server_->setRoutes({{"/old", {{"status", 302}, {"headers", {{"Location", "/new"}}}}},
                        {"/new", {{"body", "moved here"}}}});
    std::string body;
    const auto result = net::httpsGet(request("/old"), body);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(body, "moved here");
    EXPECT_EQ(result.finalUrl, server_->url("/new"));
}

// Every way a request is refused, each with what decides it.
TEST_F(HttpsClientTest, RefusesWhatItMustNotTrustOrWaitFor) {
    // Five times the 1000 bytes that request() allows.
    const std::string big(5000, 'x');
    const std::string port = std::to_string(server_->port());
    struct Case {
        const char* name;
        json route;                                    // served at /r
        // May be empty, and calling an empty std::function throws, hence the test before the call
        // in the loop.
        std::function<void(net::HttpRequest&)> adjust;  // changes to the request
        net::HttpError expect;
        // 0 means the row does not check the status.
        long status = 0;
    };
    // Set before any transfer starts, so the cancelled row does not depend on timing. The request
    // keeps a pointer to it, so it must outlive the loop.
    std::atomic<bool> cancelled{true};
    const Case cases[] = {
        {"missing", json{{"status", 404}, {"body", "no"}}, {}, net::HttpError::Status, 404},
        {"server error", json{{"status", 500}}, {}, net::HttpError::Status, 500},
        {"certificate from an unknown authority", json{{"body", "ok"}},
         [&](net::HttpRequest& r) { r.caFile = server_->otherCaFile(); }, net::HttpError::Certificate},
        {"plain http", json{{"body", "ok"}}, [&](net::HttpRequest& r) { r.url = "http://127.0.0.1:" + port + "/r"; },
         net::HttpError::BadUrl},
        {"another host than the configured one", json{{"body", "ok"}},
         [&](net::HttpRequest& r) { r.allowedHost = "updates.example"; }, net::HttpError::BadUrl},
        {"redirect to http", json{{"status", 301}, {"headers", {{"Location", "http://127.0.0.1:" + port + "/x"}}}}, {},
         net::HttpError::Redirect},
        {"redirect to another host", json{{"status", 302}, {"headers", {{"Location", "https://localhost:" + port + "/x"}}}},
         {}, net::HttpError::Redirect},
        {"redirect loop", json{{"status", 302}, {"headers", {{"Location", "/r"}}}}, {}, net::HttpError::Redirect},
        {"too large, announced", json{{"body", big}}, {}, net::HttpError::TooLarge},
        {"too large, unannounced", json{{"body", big}, {"no_length", true}}, {}, net::HttpError::TooLarge},
        {"stalls", json{{"body", "abcdef"}, {"stall_after", 2}}, {}, net::HttpError::Stalled},
        {"steady but past the deadline", json{{"body", std::string(200, 'x')}, {"drip_ms", 100}}, {},
         net::HttpError::Deadline},
        {"cancelled", json{{"body", "ok"}}, [&](net::HttpRequest& r) { r.cancel = &cancelled; },
         net::HttpError::Cancelled},
    };
    for (const auto& c : cases) {
        server_->setRoutes({{"/r", c.route}});
        // A fresh request for each row, so one row's changes cannot reach the next.
        auto r = request("/r");
        if (c.adjust) c.adjust(r);
        std::string body;
        const auto result = net::httpsGet(r, body);
        EXPECT_EQ(result.error, c.expect) << c.name << ": " << result.message;
        if (c.status) {
            EXPECT_EQ(result.status, c.status) << c.name;
        }
        EXPECT_FALSE(result.message.empty()) << c.name;
        // Nothing of a refused answer reaches the caller beyond what the limits allowed.
        EXPECT_LE(body.size(), r.limits.maxBytes) << c.name;
    }
}

TEST_F(HttpsClientTest, AStorageFailureEndsTheTransfer) {
    server_->setRoutes({{"/r", {{"body", "some bytes"}}}});
    // The callback refuses the first bytes it is given. The server answered normally, so the error
    // can only come from the receiving side.
    const auto result = net::httpsGet(request("/r"), [](std::span<const char>) { return false; });
    EXPECT_EQ(result.error, net::HttpError::Sink);
}

} // namespace
