#pragma once
// A local HTTPS server for tests (tests/support/https_test_server.py under python3), with its own
// certificate authority made by openssl in a temporary folder. Routes are set from the test.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

class HttpsTestServer {
public:
    HttpsTestServer();   // makes the authorities and starts the server; throws when it cannot
    ~HttpsTestServer();  // stops the server it started and removes its folder
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "https://" + host() + path; }
    // The authority that signed the server's certificate, and one that did not.
    std::string caFile() const { return (dir_ / "ca.pem").string(); }
    std::string otherCaFile() const { return (dir_ / "other-ca.pem").string(); }
    const std::filesystem::path& folder() const { return dir_; }

    // Replaces all routes: {"/path": {"status": 200, "body": "..."}, ...} (see the script).
    void setRoutes(const nlohmann::json& routes);
    // "<path> <Accept>" of every request so far.
    std::vector<std::string> requests() const;

private:
    std::filesystem::path dir_;
    int pid_ = -1;
    int port_ = 0;
};

} // namespace testing_support
