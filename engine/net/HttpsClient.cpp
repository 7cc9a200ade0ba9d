/*
 * Performs an HTTPS GET as a loop of single libcurl transfers, following redirects by hand and
 * streaming a 2xx body to the caller's sink. The loop and the callbacks of each hop share one
 * Transfer on the stack. A callback can only tell libcurl to stop, so it leaves the real reason in
 * abortReason, which the loop reads before libcurl's own result code. The deadline and the byte
 * count span all hops, while the stall clock and the status flags start afresh for each one.
 */
#include "engine/net/HttpsClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace net {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;
using std::chrono::steady_clock;

// Concurrent first callers wait in call_once until the global set-up has finished, so no handle is
// created before it.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
    std::string scheme, host;
};

// Splits with libcurl's own parser, so what we check is exactly what it will connect to.
bool parseUrl(const std::string& url, UrlParts& parts) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    auto get = [&](CURLUPart part, std::string& out) {
        // libcurl allocates this text, so it is copied out and then released with curl_free.
        char* text = nullptr;
        if (curl_url_get(u.get(), part, &text, 0) != CURLUE_OK || !text) return false;
        out = text;
        curl_free(text);
        return true;
    };
    // On failure `parts` may be half filled; callers look at it only after a true result.
    return get(CURLUPART_SCHEME, parts.scheme) && get(CURLUPART_HOST, parts.host);
}

// Host names and schemes compare without regard to ASCII case.
bool sameHost(const std::string& a, const std::string& b) {
    // Done by hand because std::tolower depends on the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// State shared with libcurl's callbacks during one hop.
struct Transfer {
    CURL* curl = nullptr;
    const HttpRequest* request = nullptr;
    const HttpSink* sink = nullptr;
    SteadyTime deadline;
    SteadyTime lastData;
    std::size_t received = 0;  // body bytes handed to the sink, over all hops
    // Not cleared between hops: anything but None ends the whole request.
    HttpError abortReason = HttpError::None;
    bool passBody = false;     // decided from the status once the headers are in
    bool statusKnown = false;
};

// Taking fewer bytes than offered makes libcurl end the hop with CURLE_WRITE_ERROR. For a refused
// non-2xx body abortReason stays None, which is how httpsGet tells that case from a real abort.
std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t.lastData = steady_clock::now();
    if (!t.statusKnown) {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        t.statusKnown = true;
        t.passBody = status >= 200 && status < 300;
    }
    // A redirect's or an error's body is of no use to us: stop reading it at once.
    if (!t.passBody) return 0;
    // Checked before the sink sees the piece, so the sink never gets more than maxBytes: with a
    // cap of 1000 and 900 received, a piece of 200 is refused whole.
    if (t.received + n > t.request->limits.maxBytes) {
        t.abortReason = HttpError::TooLarge;
        return 0;
    }
    t.received += n;
    if (!(*t.sink)(std::span<const char>(data, n))) {
        t.abortReason = HttpError::Sink;
        return 0;
    }
    return n;
}

// libcurl calls this regularly even when no data moves, which is how a silent server gets noticed.
// When several reasons hold at once, cancelling wins over the deadline and the deadline over a
// stall.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    const auto now = steady_clock::now();
    if (t.request->cancel && t.request->cancel->load()) t.abortReason = HttpError::Cancelled;
    else if (now >= t.deadline) t.abortReason = HttpError::Deadline;
    else if (now - t.lastData >= t.request->limits.stallTimeout) t.abortReason = HttpError::Stalled;
    return t.abortReason == HttpError::None ? 0 : 1;
}

// Headers count as data for the stall timer: a server that answers slowly but steadily is alive.
std::size_t onHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->lastData = steady_clock::now();
    return size * count;
}

HttpResult fail(HttpError error, std::string message, long status = 0) {
    return HttpResult{.error = error, .status = status, .message = std::move(message), .finalUrl = {}};
}

// Never gives less than 1, because libcurl takes a timeout of 0 as no timeout: a deadline passed
// 50 ms ago gives -50, which becomes 1.
long msLeft(SteadyTime deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
    return static_cast<long>(std::max<long long>(left, 1));
}

} // namespace

const char* toString(HttpError error) {
    switch (error) {
    case HttpError::None: return "none";
    case HttpError::BadUrl: return "not an https address";
    case HttpError::Connection: return "connection failed";
    case HttpError::Certificate: return "certificate did not verify";
    case HttpError::Status: return "unexpected status";
    case HttpError::TooLarge: return "answer too large";
    case HttpError::Stalled: return "server stalled";
    case HttpError::Deadline: return "deadline passed";
    case HttpError::Redirect: return "redirect refused";
    case HttpError::Cancelled: return "cancelled";
    case HttpError::Sink: return "could not store the answer";
    }
    return "unknown";
}

// Blocks the calling thread until the request ends. The sink may already have received pieces when
// a later one fails, so on any error the caller must discard what it stored.
HttpResult httpsGet(const HttpRequest& request, const HttpSink& sink) {
    initCurlOnce();
    UrlParts first;
    if (!parseUrl(request.url, first) || !sameHost(first.scheme, "https") || first.host.empty())
        return fail(HttpError::BadUrl, "not an https address: " + request.url);
    // Fixed before the loop, so each redirect is compared with this host and not with the previous
    // hop's. Apart from case the match is exact: a subdomain does not pass.
    const std::string allowedHost = request.allowedHost.empty() ? first.host : request.allowedHost;
    if (!sameHost(first.host, allowedHost))
        return fail(HttpError::BadUrl, "address is not on " + allowedHost + ": " + request.url);

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return fail(HttpError::Connection, "could not create a transfer");
    // libcurl keeps only a pointer to this list, so it has to outlive every transfer.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    if (!request.accept.empty())
        headers.reset(curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()));

    Transfer t;
    t.curl = curl.get();
    t.request = &request;
    t.sink = &sink;
    t.deadline = steady_clock::now() + request.limits.totalDeadline;

    std::string url = request.url;
    for (int hop = 0;; ++hop) {
        CURL* c = curl.get();
        // Clears all options, so each hop sets them again, but keeps open connections, so a
        // redirect on the same host can reuse one.
        curl_easy_reset(c);
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
        // libcurl must not follow redirects itself, or it would connect to a target before the
        // checks below have seen it.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!request.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onWrite);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
        // Without this libcurl never calls onProgress, and with it would go cancelling and stall
        // detection.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        // The time left, not the whole allowance: with a 30 s deadline and 12 s spent on earlier
        // hops, this one gets 18 s.
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, msLeft(t.deadline));
        // Lets libcurl refuse an answer by its declared length. A value of 0 switches this check
        // off, but the count in onWrite still refuses the first byte.
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits.maxBytes));
        t.lastData = steady_clock::now();
        t.statusKnown = false;
        t.passBody = false;

        const CURLcode code = curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);

        // Comes first because libcurl's code for these cases says only that a callback stopped the
        // transfer.
        if (t.abortReason != HttpError::None)
            return fail(t.abortReason, toString(t.abortReason), status);
        if (code == CURLE_OPERATION_TIMEDOUT) return fail(HttpError::Deadline, toString(HttpError::Deadline), status);
        if (code == CURLE_FILESIZE_EXCEEDED) return fail(HttpError::TooLarge, toString(HttpError::TooLarge), status);
        if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE)
            return fail(HttpError::Certificate, std::string("certificate did not verify: ") + errorText);
        // A redirect or error answer with a body ends in a write error because onWrite declined
        // it. That is no failure: the status below decides.
        const bool bodyRefused = code == CURLE_WRITE_ERROR && t.statusKnown && !t.passBody;
        if (code != CURLE_OK && !bodyRefused) {
            const std::string why = errorText[0] ? errorText : curl_easy_strerror(code);
            return fail(HttpError::Connection, why, status);
        }

        if (status >= 300 && status < 400) {
            char* location = nullptr;
            // libcurl gives the target as an absolute URL and owns the text, so it is copied
            // before the next reset.
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
            if (!location) return fail(HttpError::Status, "redirect without a location", status);
            // `hop` equals the redirects followed so far: with a limit of 5, hops 0 to 4 may
            // redirect and a redirect at hop 5 is refused.
            if (hop >= request.limits.maxRedirects) return fail(HttpError::Redirect, "too many redirects", status);
            UrlParts next;
            const std::string target = location;
            if (!parseUrl(target, next) || !sameHost(next.scheme, "https"))
                return fail(HttpError::Redirect, "redirect leaves https: " + target, status);
            if (!sameHost(next.host, allowedHost))
                return fail(HttpError::Redirect, "redirect leaves " + allowedHost + ": " + target, status);
            url = target;
            continue;
        }
        if (status < 200 || status >= 300)
            return fail(HttpError::Status, "status " + std::to_string(status), status);
        return HttpResult{.error = HttpError::None, .status = status, .message = {}, .finalUrl = url};
    }
}

HttpResult httpsGet(const HttpRequest& request, std::string& body) {
    // Pieces are appended, so old content has to go first.
    body.clear();
    return httpsGet(request, [&body](std::span<const char> piece) {
        body.append(piece.data(), piece.size());
        return true;
    });
}

} // namespace net
