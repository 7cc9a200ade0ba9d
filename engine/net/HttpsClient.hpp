#pragma once
// HTTPS GET with limits, for talking to a server we do not control (the update server).
//
// Every request is bounded: a size cap on the body, a stall timeout (no byte received for that long),
// a total deadline across all redirects, and a cancel flag. Only HTTPS is spoken; certificates and
// host names are always verified. Redirects are followed by hand so each hop can be checked: it must
// stay on HTTPS and on the allowed host, else the request is refused.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace net {

struct HttpLimits {
    std::size_t maxBytes = 0;                         // 0: no body accepted at all
    std::chrono::milliseconds stallTimeout{30'000};   // longest time without receiving data
    std::chrono::milliseconds totalDeadline{30'000};  // whole request, redirects included
    int maxRedirects = 5;
};

struct HttpRequest {
    std::string url;           // must be https://
    std::string accept;        // value of the Accept header
    std::string allowedHost;   // every hop (the first included) must be on this host; empty: the first URL's host
    HttpLimits limits;
    // Test seam: a PEM file of certificate authorities to trust instead of the system's. Verification
    // itself can never be turned off.
    std::string caFile;
    const std::atomic<bool>* cancel = nullptr;  // set from another thread to abandon the request
};

enum class HttpError {
    None,
    BadUrl,        // not https, or no host
    Connection,    // resolve/connect/transfer failure
    Certificate,   // TLS peer or host name did not verify
    Status,        // the final answer was not 2xx (status holds it)
    TooLarge,      // the body passed maxBytes
    Stalled,       // no data for stallTimeout
    Deadline,      // totalDeadline passed
    Redirect,      // a redirect left HTTPS or the allowed host, or too many
    Cancelled,
    Sink,          // the caller's sink refused the data (e.g. disk full)
};

struct HttpResult {
    HttpError error = HttpError::None;
    long status = 0;         // last HTTP status seen (0 when none)
    std::string message;     // human-readable reason when error != None
    std::string finalUrl;
    bool ok() const { return error == HttpError::None; }
};

// Receives the body in pieces; return false to abort (reported as HttpError::Sink).
using HttpSink = std::function<bool(std::span<const char>)>;

HttpResult httpsGet(const HttpRequest& request, const HttpSink& sink);
// Convenience: the whole body in memory (bounded by limits.maxBytes).
HttpResult httpsGet(const HttpRequest& request, std::string& body);

const char* toString(HttpError error);

} // namespace net
