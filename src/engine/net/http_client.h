#pragma once
// HTTP GET on one worker thread, results delivered on the main thread. The worker drives every
// transfer with one curl multi handle; Poll (HttpSystem calls it at the start of a frame)
// runs the callbacks of finished requests on the calling thread. Only http:// and https:// are
// ever fetched, also across redirects; TLS peers are verified.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ih {

using HttpRequestId = uint64_t;  // 0 is never a request

struct HttpOptions {
    double connectTimeout = 10;  // seconds; 0 = curl's default
    double totalTimeout = 30;    // seconds for the whole transfer; 0 = none
    size_t maxBodyBytes = 16u << 20;
    long maxRedirects = 5;  // 0 = a redirect is an error
};

struct HttpResult {
    enum class Kind { Ok, HttpError, NetworkError, Refused };
    Kind kind = Kind::NetworkError;
    long status = 0;    // the final HTTP status for Ok and HttpError, else 0
    std::string body;   // the response body (also for HttpError)
    std::string error;  // empty for Ok: "HTTP 404", curl's text, or why it was refused
};

const char* HttpKindName(HttpResult::Kind kind);

// True for a well-formed http:// or https:// URL; otherwise false with `why` set.
bool IsWebUrl(std::string_view url, std::string* why = nullptr);

class HttpClient {
public:
    HttpClient();
    // Stops the worker at once: transfers in progress are aborted, callbacks not yet run never
    // run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET. `done` runs later on the thread calling Poll, exactly once, unless the
    // request is cancelled first; it gets the result to keep (a body is not copied). A URL that
    // is not http(s) is refused without any request; the refusal is delivered on the next Poll
    // like any other result.
    HttpRequestId Get(std::string url, std::function<void(HttpResult)> done,
                      HttpOptions opts = {});
    // Runs the callbacks of the requests finished since the last Poll. Callbacks may call Get
    // and Cancel.
    void Poll();
    // The callback of `id` will not run; a transfer in progress is aborted. Unknown ids are
    // ignored.
    void Cancel(HttpRequestId id);
    // Requests whose callback has neither run nor been cancelled.
    size_t Pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Blocking POST with the same restrictions as HttpClient::Get. `abort`, when set and becoming
// true, ends the transfer early (a NetworkError).
HttpResult HttpPost(const std::string& url, const std::string& body, const std::string& contentType,
                    const HttpOptions& opts = {}, const std::atomic<bool>* abort = nullptr);

}  // namespace ih
