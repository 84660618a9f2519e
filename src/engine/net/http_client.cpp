/*
 * Runs HTTP transfers through libcurl, either on one background worker or as a blocking POST on
 * the caller's thread. Get queues a request and wakes the worker; the worker drives it with the
 * multi handle and queues a result; Poll looks up the callback and runs it on the calling thread.
 * The queues and the callback map are shared under one mutex, which is not held while curl works
 * or a callback runs. Both ways of sending go through IsWebUrl, Setup and Finish, so restrictions
 * and results are the same.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <cctype>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace ih {
namespace {

// curl_global_init has to run before other handles are made. The client constructor and HttpPost
// may get here first from different threads, so call_once picks one and makes the other wait.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer: the easy handle and what its callbacks collect.
struct Transfer {
    CURL* easy = nullptr;
    // Freed by the destructor; curl keeps only the pointer, so the list has to outlive the
    // transfer.
    curl_slist* headers = nullptr;
    HttpRequestId id = 0;
    std::string body;
    size_t maxBody = 0;
    bool tooLarge = false;
    const std::atomic<bool>* abort = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};

    // Setup gives curl raw pointers to this object and to errbuf, so it must stay at one address.
    // That is why it cannot be copied and why the worker holds it through a unique_ptr.
    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Refuses a chunk that would pass maxBody: with a limit of 100 and 90 bytes held, 10 more fit and
// 11 do not. body.size() stays at or below maxBody, so the subtraction cannot wrap. A limit of 0
// refuses any non-empty body.
size_t OnWrite(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    if (len > t->maxBody - t->body.size()) {
        t->tooLarge = true;
        return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, len);
    return len;
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. Relaxed order is
// enough because the flag publishes no other data.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->abort && t->abort->load(std::memory_order_relaxed) ? 1 : 0;
}

// Rounds up so that a tiny positive time does not become 0, which curl takes as its default or as
// no limit: 0.0004 s gives 1 ms. Zero and negative times give 0.
long Millis(double seconds) {
    return seconds > 0 ? static_cast<long>(std::ceil(seconds * 1000)) : 0;
}

// Fills a fresh Transfer. On false the easy handle, if made, is still freed by the Transfer's
// destructor, so callers just drop it.
bool Setup(Transfer& t, const std::string& url, const HttpOptions& o) {
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    t.maxBody = o.maxBodyBytes;
    CURL* e = t.easy;
    bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
    ok &= curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    ok &=
        curl_easy_setopt(e, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) ==
          CURLE_OK;
#endif
    ok &= curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (!ok) return false;  // never run a transfer without the restrictions
    // Keeps curl from using signals for timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    // -1 would mean unlimited.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, o.maxRedirects < 0 ? 0L : o.maxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(o.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(o.totalTimeout));
    // Refuses early when Content-Length is already too big; OnWrite catches the rest.
    if (o.maxBodyBytes > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    // curl skips the progress callback unless this is 0, and without that callback the abort flag
    // would have no effect.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    // Lets the worker get back from a finished easy handle to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Ironhawk/1");
    return true;
}

HttpResult NetworkError(std::string error) {
    HttpResult r;
    r.kind = HttpResult::Kind::NetworkError;
    r.error = std::move(error);
    return r;
}

// Turns curl's outcome into a result. The size test comes first because a stop by OnWrite arrives
// as a plain write error. Call it once per transfer, since it moves the body out.
HttpResult Finish(Transfer& t, CURLcode rc) {
    if (rc != CURLE_OK) {
        if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            return NetworkError("response body larger than " + std::to_string(t.maxBody) +
                                " bytes");
        if (rc == CURLE_ABORTED_BY_CALLBACK) return NetworkError("transfer aborted");
        // curl may leave the buffer empty, in which case its general text for the code is used.
        return NetworkError(t.errbuf[0] ? t.errbuf : curl_easy_strerror(rc));
    }
    HttpResult r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(t.body);
    if (r.status >= 200 && r.status < 300) {
        r.kind = HttpResult::Kind::Ok;
    } else {
        r.kind = HttpResult::Kind::HttpError;
        r.error = "HTTP " + std::to_string(r.status);
    }
    return r;
}

HttpResult Refused(std::string why) {
    HttpResult r;
    r.kind = HttpResult::Kind::Refused;
    r.error = "refused: " + why;
    return r;
}

}  // namespace

const char* HttpKindName(HttpResult::Kind kind) {
    switch (kind) {
        case HttpResult::Kind::Ok:
            return "Ok";
        case HttpResult::Kind::HttpError:
            return "HttpError";
        case HttpResult::Kind::NetworkError:
            return "NetworkError";
        case HttpResult::Kind::Refused:
            return "Refused";
    }
    return "?";
}

bool IsWebUrl(std::string_view url, std::string* why) {
    auto fail = [&](std::string m) {
        if (why) *why = std::move(m);
        return false;
    };
    if (url.empty()) return fail("empty URL");
    // Unsigned, because a byte of 0x80 or more would be negative as a signed char and count as a
    // control character.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return fail("URL contains a space or a control character");
    CURLU* u = curl_url();
    if (!u) return fail("out of memory");
    std::string s(url);
    bool ok = false;
    std::string error;
    if (CURLUcode rc = curl_url_set(u, CURLUPART_URL, s.c_str(), 0); rc != CURLUE_OK) {
        error = std::string("malformed URL (") + curl_url_strerror(rc) + ")";
    } else {
        char* scheme = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
            std::string sc = scheme;
            for (char& c : sc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            ok = sc == "http" || sc == "https";
            if (!ok) error = "only http and https URLs are fetched, not " + sc;
            curl_free(scheme);
        } else {
            error = "URL without a scheme";
        }
    }
    curl_url_cleanup(u);
    return ok || fail(std::move(error));
}

// State shared by the calling threads and the worker. The multi handle is made before the worker
// starts and freed after it is joined; in between, other threads only call curl_multi_wakeup on
// it.
struct HttpClient::Impl {
    struct NewRequest {
        HttpRequestId id;
        std::string url;
        HttpOptions opts;
    };
    using Callback = std::function<void(HttpResult)>;

    CURLM* multi = nullptr;
    std::thread worker;
    // Atomic because OnProgress reads it in the middle of a transfer without taking mu.
    std::atomic<bool> abortAll{false};

    mutable std::mutex mu;  // guards everything below
    HttpRequestId nextId = 1;
    // An id stays here from Get until Poll takes its callback or Cancel removes it; a result whose
    // id is gone is dropped.
    std::unordered_map<HttpRequestId, Callback> live;  // callbacks stay on the caller's side
    std::vector<NewRequest> incoming;
    std::vector<HttpRequestId> cancels;
    std::vector<std::pair<HttpRequestId, HttpResult>> finished;
    bool stop = false;

    void Deliver(HttpRequestId id, HttpResult r) {
        std::lock_guard lock(mu);
        finished.emplace_back(id, std::move(r));
    }

    // Worker loop: take the queued work under the lock, start and cancel transfers, let curl
    // advance, queue what finished, then wait.
    void Run() {
        std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> active;
        std::vector<NewRequest> take;
        std::vector<HttpRequestId> drop;
        for (;;) {
            {
                std::lock_guard lock(mu);
                if (stop) break;
                take.swap(incoming);
                drop.swap(cancels);
            }
            for (NewRequest& r : take) {
                auto t = std::make_unique<Transfer>();
                t->id = r.id;
                t->abort = &abortAll;
                if (!Setup(*t, r.url, r.opts) ||
                    curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                    Deliver(r.id, NetworkError("could not start the request"));
                    continue;
                }
                active.emplace(r.id, std::move(t));
            }
            // Must be empty before the next swap, or requests already started would go back into
            // incoming.
            take.clear();
            // Cancels come after starts, so a request queued and cancelled in the same round is
            // found in active and removed. The other way round it would run to its end. Ids that
            // already finished are not found and are skipped.
            for (HttpRequestId id : drop) {
                if (auto it = active.find(id); it != active.end()) {
                    // Detach before erasing, because erasing destroys the Transfer and cleans up
                    // its easy handle.
                    curl_multi_remove_handle(multi, it->second->easy);
                    active.erase(it);
                }
            }
            drop.clear();

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                // The message is no longer valid after curl_multi_remove_handle, so the handle and
                // code are copied out first. The id is copied below for a like reason: erase
                // destroys t.
                CURL* easy = m->easy_handle;
                CURLcode rc = m->data.result;
                Transfer* t = nullptr;
                curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
                HttpResult r = Finish(*t, rc);
                HttpRequestId id = t->id;
                curl_multi_remove_handle(multi, easy);
                active.erase(id);
                Deliver(id, std::move(r));
            }
            // Sleeps up to a second, less if a socket or a curl timer is due. Get, Cancel and the
            // destructor end the wait early, and a wakeup sent just before the call still counts.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [id, t] : active) curl_multi_remove_handle(multi, t->easy);
    }
};

// If the multi handle cannot be made no worker starts, and Get then answers each web URL with a
// NetworkError through Poll.
HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) {
        log::Error("HTTP: could not create the transfer handle");
        return;
    }
    impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
}

// The order matters: stop ends the loop, abortAll ends transfers still being driven, the wakeup
// ends the wait, and only after the join is the multi handle free to be cleaned up.
HttpClient::~HttpClient() {
    {
        std::lock_guard lock(impl_->mu);
        impl_->stop = true;
    }
    impl_->abortAll = true;
    if (impl_->multi) curl_multi_wakeup(impl_->multi);
    if (impl_->worker.joinable()) impl_->worker.join();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

// The callback is stored under the same lock that queues the request, so no result can arrive
// before its callback is known. Failures are queued too, so done is not called from inside Get.
HttpRequestId HttpClient::Get(std::string url, std::function<void(HttpResult)> done,
                              HttpOptions opts) {
    std::string why;
    bool web = IsWebUrl(url, &why);
    HttpRequestId id;
    {
        std::lock_guard lock(impl_->mu);
        id = impl_->nextId++;
        impl_->live.emplace(id, std::move(done));
        if (!web) {
            impl_->finished.emplace_back(id, Refused(why));
        } else if (!impl_->multi) {
            impl_->finished.emplace_back(id, NetworkError("HTTP is not available"));
        } else {
            impl_->incoming.push_back({id, std::move(url), opts});
        }
    }
    if (!web) {
        log::Warning("HTTP GET refused: {}", why);  // no URL: it may carry keys
    } else if (impl_->multi) {
        curl_multi_wakeup(impl_->multi);
    }
    return id;
}

// Takes all results in one swap and runs callbacks without the lock, so they can call Get and
// Cancel. Results queued meanwhile wait for the next Poll.
void HttpClient::Poll() {
    std::vector<std::pair<HttpRequestId, HttpResult>> batch;
    {
        std::lock_guard lock(impl_->mu);
        batch.swap(impl_->finished);
    }
    size_t i = 0;
    try {
        for (; i < batch.size(); ++i) {
            Impl::Callback cb;
            {
                std::lock_guard lock(impl_->mu);
                // Looked up just before each call, so a callback can still cancel a later result
                // of the same batch.
                auto it = impl_->live.find(batch[i].first);
                if (it == impl_->live.end()) continue;  // cancelled
                cb = std::move(it->second);
                impl_->live.erase(it);
            }
            if (cb) cb(std::move(batch[i].second));
        }
    } catch (...) {
        // Keep the results not yet delivered for the next Poll.
        std::lock_guard lock(impl_->mu);
        // They go in front to keep their order. If the third of five throws, i is 2 and the last
        // two are put back; the third counts as delivered.
        impl_->finished.insert(impl_->finished.begin(),
                               std::make_move_iterator(batch.begin() + i + 1),
                               std::make_move_iterator(batch.end()));
        throw;
    }
}

void HttpClient::Cancel(HttpRequestId id) {
    // Destroying a callback can run destructors of what it captured, and one that called back into
    // this client would deadlock on mu.
    Impl::Callback cb;  // destroyed outside the lock
    {
        std::lock_guard lock(impl_->mu);
        auto it = impl_->live.find(id);
        if (it == impl_->live.end()) return;
        cb = std::move(it->second);
        impl_->live.erase(it);
        impl_->cancels.push_back(id);
    }
    if (impl_->multi) curl_multi_wakeup(impl_->multi);
}

size_t HttpClient::Pending() const {
    std::lock_guard lock(impl_->mu);
    return impl_->live.size();
}

// Uses an easy handle of its own and blocks until the transfer ends, so it needs no HttpClient and
// no Poll.
HttpResult HttpPost(const std::string& url, const std::string& body, const std::string& contentType,
                    const HttpOptions& opts, const std::atomic<bool>* abort) {
    std::string why;
    if (!IsWebUrl(url, &why)) return Refused(why);
    GlobalInit();
    Transfer t;
    t.abort = abort;
    if (!Setup(t, url, opts)) return NetworkError("could not start the request");
    std::string type = "Content-Type: ";
    // Line breaks are left out so that the value stays within one header line.
    for (char c : contentType)
        if (c != '\r' && c != '\n') type += c;
    t.headers = curl_slist_append(t.headers, type.c_str());
    t.headers = curl_slist_append(t.headers, "Expect:");  // no 100-continue round trip
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
    curl_easy_setopt(t.easy, CURLOPT_POST, 1L);
    // curl does not copy this data; body outlives the blocking call below. The explicit size lets
    // the body hold zero bytes.
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    return Finish(t, curl_easy_perform(t.easy));
}

}  // namespace ih
