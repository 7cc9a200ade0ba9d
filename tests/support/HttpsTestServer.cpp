/*
 * Builds a throwaway certificate setup with the openssl command, then runs a Python HTTPS server
 * as a child process. The two sides share a temporary folder: routes go in through a JSON file and
 * requests come back through a log. The child reports its port once, over a pipe, and the
 * constructor waits for it, so a constructed object has a port to connect to.
 */
#include "tests/support/HttpsTestServer.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VELLORIAN_TEST_SUPPORT_DIR
#error "VELLORIAN_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace testing_support {
namespace fs = std::filesystem;
namespace {

// The command's output is discarded, so the exception carries only the command text. A non-zero
// exit status counts as failure.
void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// An authority (self-signed) in <dir>/<name>.pem with its key in <name>.key.
void makeAuthority(const fs::path& dir, const std::string& name) {
    run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=" + name +
        " -keyout " + (dir / (name + ".key")).string() + " -out " + (dir / (name + ".pem")).string());
}

} // namespace

HttpsTestServer::HttpsTestServer() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vellorian-https-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    makeAuthority(dir_, "ca");
    makeAuthority(dir_, "other-ca");
    const std::string d = dir_.string();
    std::ofstream(dir_ / "san.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 -keyout " + d +
        "/server.key -out " + d + "/server.csr");
    run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
        "/ca.key -CAcreateserial -days 2 -extfile " + d + "/san.ext -out " + d + "/server.pem");
    // Written before the fork, so the routes file exists when the script starts.
    setRoutes(nlohmann::json::object());

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string script = std::string(VELLORIAN_TEST_SUPPORT_DIR) + "/https_test_server.py";
        const std::string cert = d + "/server.pem", key = d + "/server.key", routes = d + "/routes.json";
        execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), routes.c_str(), nullptr);
        // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // With the parent's write end open, the read below would never see end of file if the child
    // died, and would hang.
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    if (!in || std::fscanf(in, "%d", &port_) != 1) {
        if (in) std::fclose(in);
        throw std::runtime_error("the test HTTPS server did not start (python3 missing?)");
    }
    std::fclose(in);
}

HttpsTestServer::~HttpsTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waits for the child to exit, so it is reaped and no longer using the folder when that is
        // removed.
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(dir_, ec);
}

void HttpsTestServer::setRoutes(const nlohmann::json& routes) {
    const fs::path file = dir_ / "routes.json", next = dir_ / "routes.json.next";
    std::ofstream(next) << routes.dump();
    fs::rename(next, file);  // the server never reads half a file
}

std::vector<std::string> HttpsTestServer::requests() const {
    std::vector<std::string> lines;
    // If the log does not exist, the stream yields no lines and the result is empty.
    std::ifstream in(dir_ / "routes.json.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace testing_support
