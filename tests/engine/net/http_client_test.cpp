/*
 * Drives an asynchronous HTTP client, a blocking POST helper and the system that ties the client
 * to a World, all against a server on the local machine. Each route provokes one outcome, such as
 * a status, an oversized body, a stall or a redirect, and the tests compare the resulting kind,
 * status, body and error. Results of asynchronous requests reach their callbacks through Poll on
 * the calling thread, so tests must poll, or run world frames, until they arrive. Counters raised
 * on server threads show whether and when a request got there.
 */
#include "engine/net/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/net/http_system.h"
#include "engine/net/net_test_util.h"

namespace ih {
namespace {
using Kind = HttpResult::Kind;
using test::LocalServer;
using test::WaitFor;

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server_.server();
        s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        // Same, without Content-Length, so only the running count can catch it.
        s.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            size_t total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "text/plain", [total, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                    // Each call sends at most 64 KiB: a total of 1001 goes out in one part, while
                    // 2000000 takes 31, the last of 33920 bytes.
                    std::string part(std::min<size_t>(64 << 10, total - sent), 'x');
                    sent += part.size();
                    sink.write(part.data(), part.size());
                    // Ends the chunked body; without it the provider would be called again with
                    // nothing left to send.
                    if (sent == total) sink.done();
                    return true;
                });
        });
        s.Get("/stall", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted before the wait, so a test can tell that the request is being served while
            // it is still unanswered.
            if (req.get_param_value("tag") == "drop") ++dropArrived_;
            for (int i = 0; i < 2000 && !quit_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("late", "text/plain");
        });
        s.Get("/redir",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        s.Get("/loop",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        s.Post("/fail", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        // The logger runs for each request the server has handled, which lets tests prove that a
        // refused URL never got this far.
        s.set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests_; });
        server_.Start();
    }
    void TearDown() override {
        // Releases handlers waiting in /stall, which would otherwise hold on for up to 10 s while
        // the server stops.
        quit_ = true;
        server_.Stop();
    }

    // Runs one GET to completion, polling like the main loop does.
    HttpResult Fetch(HttpClient& http, const std::string& url, HttpOptions opts = {}) {
        std::optional<HttpResult> got;
        std::thread::id where;
        http.Get(
            url,
            [&](const HttpResult& r) {
                got = r;
                where = std::this_thread::get_id();
            },
            opts);
        // The callback writes to locals of this function, and it can only run inside Poll, so the
        // loop both drives the delivery and checks for it.
        EXPECT_TRUE(WaitFor([&] {
            http.Poll();
            return got.has_value();
        }));
        EXPECT_EQ(where, std::this_thread::get_id()) << "callback ran off the polling thread";
        // If nothing arrived, the expectation above has already failed; the default result spares
        // the caller from reading an empty optional.
        return got.value_or(HttpResult{});
    }
    // Uses a fresh client for one request, so nothing carries over between calls.
    HttpResult Fetch(const std::string& url, HttpOptions opts = {}) {
        HttpClient http;
        return Fetch(http, url, opts);
    }

    LocalServer server_;
    std::atomic<bool> quit_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> dropArrived_{0};
};

// A port nothing listens on: bound, then closed.
int ClosedPort() {
    // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname
    // then reads back the number it chose, in network byte order.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST_F(HttpTest, OkCarriesBody) {
    HttpResult r = Fetch(server_.Url("/ok"));
    EXPECT_EQ(r.kind, Kind::Ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    EXPECT_TRUE(r.error.empty());
}

// An error status still carries the server's body; only the kind and the error text set it apart
// from success.
TEST_F(HttpTest, ErrorStatusesAreHttpErrors) {
    for (int status : {404, 500, 503}) {
        HttpResult r = Fetch(server_.Url("/status/" + std::to_string(status)));
        EXPECT_EQ(r.kind, Kind::HttpError) << status;
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.error, "HTTP " + std::to_string(status));
        EXPECT_EQ(r.body, "status " + std::to_string(status));
    }
}

TEST_F(HttpTest, RefusedConnectionIsNetworkError) {
    // Nothing listens on that port, so the connection is refused and there is no HTTP status to
    // report.
    HttpResult r = Fetch("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ok");
    EXPECT_EQ(r.kind, Kind::NetworkError);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
}

// The limit is inclusive: 1000 bytes pass and 1001 fail. The /bytes routes announce their length
// up front, the /chunked ones do not, so both ways of noticing the excess are covered.
TEST_F(HttpTest, BodyLimitIsAnErrorNotATruncation) {
    struct Case {
        std::string path;
        Kind kind;
    } cases[] = {
        {"/bytes/1000", Kind::Ok},
        {"/bytes/1001", Kind::NetworkError},
        {"/chunked/1000", Kind::Ok},
        {"/chunked/1001", Kind::NetworkError},
        {"/chunked/2000000", Kind::NetworkError},
    };
    HttpOptions opts;
    opts.maxBodyBytes = 1000;
    for (const Case& c : cases) {
        HttpResult r = Fetch(server_.Url(c.path), opts);
        EXPECT_EQ(r.kind, c.kind) << c.path << ": " << r.error;
        if (c.kind == Kind::Ok) {
            EXPECT_EQ(r.body.size(), 1000u) << c.path;
        } else {
            // The part received before the limit was hit is not handed out, so a caller cannot
            // mistake it for a full body.
            EXPECT_TRUE(r.body.empty()) << c.path;
            EXPECT_NE(r.error.find("larger than 1000 bytes"), std::string::npos) << r.error;
        }
    }
}

TEST_F(HttpTest, StallingServerHitsTotalTimeout) {
    HttpOptions opts;
    // Far below the roughly 10 s the handler can wait, so the client's limit is what ends the
    // request.
    opts.totalTimeout = 0.5;
    HttpResult r = Fetch(server_.Url("/stall"), opts);
    EXPECT_EQ(r.kind, Kind::NetworkError);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpTest, Redirects) {
    HttpResult followed = Fetch(server_.Url("/redir"));
    EXPECT_EQ(followed.kind, Kind::Ok) << followed.error;
    EXPECT_EQ(followed.body, "hello");

    HttpOptions none;
    // With no redirects allowed, the redirect is reported as a network error and not returned as a
    // 3xx response.
    none.maxRedirects = 0;
    EXPECT_EQ(Fetch(server_.Url("/redir"), none).kind, Kind::NetworkError);

    // The route redirects to itself, so only the default redirect limit ends the chain.
    HttpResult loop = Fetch(server_.Url("/loop"));
    EXPECT_EQ(loop.kind, Kind::NetworkError);
    EXPECT_NE(loop.error.find("redirect"), std::string::npos) << loop.error;

    // A redirect may not leave http(s).
    HttpResult file = Fetch(server_.Url("/to-file"));
    EXPECT_EQ(file.kind, Kind::NetworkError);
    EXPECT_TRUE(file.body.empty());
}

// Several of these URLs name the running server's port, including the ones with a space or a line
// break in the path, so the request count of zero at the end shows that they were stopped before
// sending.
TEST_F(HttpTest, NonWebUrlsRefusedBeforeAnyRequest) {
    std::string port = std::to_string(server_.port());
    const std::string urls[] = {
        "file:///etc/passwd",
        "ftp://127.0.0.1:" + port + "/ok",
        "gopher://127.0.0.1:" + port + "/ok",
        "dict://127.0.0.1:" + port + "/ok",
        "FILE:///etc/passwd",
        "127.0.0.1:" + port + "/ok",
        "/ok",
        "",
        "http://127.0.0.1:" + port + "/o k",
        std::string("http://127.0.0.1:") + port + "/ok\r\nX: y",
    };
    HttpClient http;
    for (const std::string& url : urls) {
        std::optional<HttpResult> got;
        http.Get(url, [&](const HttpResult& r) { got = r; });
        // A refusal is known at once but still waits for Poll. Callers can thus rely on Get
        // returning before their callback runs, whatever the outcome.
        EXPECT_FALSE(got) << "delivered inside Get: " << url;
        http.Poll();
        // Has to be an ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(got) << "not delivered on the next Poll: " << url;
        EXPECT_EQ(got->kind, Kind::Refused) << url;
        EXPECT_TRUE(got->body.empty());
        EXPECT_FALSE(got->error.empty());
    }
    EXPECT_EQ(http.Pending(), 0u);
    EXPECT_EQ(requests_, 0);
}

// Covers the two ways a callback is given up: cancelling its request, and destroying the client
// while the transfer runs. Both flags are checked at the very end, so a late call would show as
// well.
TEST_F(HttpTest, PendingCancelAndShutdown) {
    auto http = std::make_unique<HttpClient>();
    bool ranCancelled = false, ranDropped = false;
    int ok = 0;
    HttpRequestId a =
        http->Get(server_.Url("/stall"), [&](const HttpResult&) { ranCancelled = true; });
    http->Get(server_.Url("/ok"), [&](const HttpResult&) { ++ok; });
    EXPECT_EQ(http->Pending(), 2u);
    http->Cancel(a);
    http->Cancel(a);       // twice is harmless
    http->Cancel(999999);  // unknown too
    // Cancel takes effect without a Poll: one of two requests is gone at once, and the repeated
    // and unknown ids change nothing.
    EXPECT_EQ(http->Pending(), 1u);
    ASSERT_TRUE(WaitFor([&] {
        http->Poll();
        return ok == 1;
    }));
    EXPECT_EQ(http->Pending(), 0u);

    // A transfer still running when the client goes away: aborted, callback never run.
    http->Get(server_.Url("/stall?tag=drop"), [&](const HttpResult&) { ranDropped = true; });
    // Without this wait the client might be destroyed before the transfer had started, and the
    // abort of a running one would go untested.
    ASSERT_TRUE(WaitFor([&] { return dropArrived_ == 1; }));
    http.reset();
    EXPECT_FALSE(ranCancelled);
    EXPECT_FALSE(ranDropped);
}

// The second Get is issued from inside a callback, that is, while Poll is delivering, so Poll must
// cope with its set of requests growing under it. The second result comes from a later pass of the
// same loop.
TEST_F(HttpTest, CallbacksMayStartRequests) {
    HttpClient http;
    std::vector<std::string> bodies;
    http.Get(server_.Url("/ok"), [&](const HttpResult& first) {
        bodies.push_back(first.body);
        http.Get(server_.Url("/status/404"),
                 [&](const HttpResult& second) { bodies.push_back(second.body); });
    });
    ASSERT_TRUE(WaitFor([&] {
        http.Poll();
        return bodies.size() == 2;
    }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "status 404"}));
}

TEST_F(HttpTest, ManyConcurrentRequestsAllDelivered) {
    HttpClient http;
    std::vector<int> seen(8, 0);
    for (int i = 0; i < 8; ++i) {
        // Odd indices get 200 and even ones 500, so successes and errors are mixed among the
        // requests in flight.
        std::string path = i % 2 ? "/ok" : "/status/500";
        http.Get(server_.Url(path), [&seen, i](const HttpResult&) { ++seen[i]; });
    }
    ASSERT_TRUE(WaitFor([&] {
        http.Poll();
        return http.Pending() == 0;
    }));
    // Exactly one per slot: a lost result would leave 0 and a doubled one 2.
    EXPECT_EQ(seen, std::vector<int>(8, 1));
}

TEST_F(HttpTest, Post) {
    // The route answers with the content type, a bar and the body, so one comparison shows that
    // both were sent unchanged.
    HttpResult r = HttpPost(server_.Url("/echo"), "[1,2]", "application/json");
    EXPECT_EQ(r.kind, Kind::Ok) << r.error;
    EXPECT_EQ(r.body, "application/json|[1,2]");

    HttpResult fail = HttpPost(server_.Url("/fail"), "x", "text/plain");
    EXPECT_EQ(fail.kind, Kind::HttpError);
    EXPECT_EQ(fail.status, 500);

    // Taken after the two real posts, so the later comparison shows that the refused ones added no
    // request.
    int before = requests_;
    EXPECT_EQ(HttpPost("file:///tmp/x", "x", "text/plain").kind, Kind::Refused);
    EXPECT_EQ(
        HttpPost("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/echo", "x", "text/plain")
            .kind,
        Kind::Refused);
    EXPECT_EQ(requests_, before);

    // Already true when the call begins, so the post fails even though the server would have
    // answered it.
    std::atomic<bool> abort{true};
    EXPECT_EQ(HttpPost(server_.Url("/echo"), "x", "text/plain", {}, &abort).kind,
              Kind::NetworkError);
}

// Game code's way: a routine starts a GET and waits for it.
class Fetcher : public Component {
    IH_OBJECT(Fetcher, Component)
public:
    static void Describe(TypeBuilder<Fetcher>&) {}
    std::string url;
    // Kept as a member so that OnFrame can look at it too, and so that the handle is dropped
    // together with the component.
    HttpRequest req;
    std::optional<HttpResult> got;
    // 0 means not seen yet. A result arriving between the hook's check and the routine's would be
    // seen by one of them in that frame and by the other later or not at all, so equal values show
    // that it came before both.
    uint64_t hookSaw = 0, routineSaw = 0;  // frames in which each first saw the result
    void OnFrame() override {
        if (req.done() && !hookSaw) hookSaw = world().time().frameCount;
    }
    Routine Fetch() {
        req = InstallHttp(world()).Get(url);
        // The lambda reads the member through this, so the component has to outlive the wait; the
        // routine resumes once the result has been delivered.
        co_await WaitUntil([this] { return req.done(); });
        routineSaw = world().time().frameCount;
        got = req.result();
    }
};

TEST_F(HttpTest, RoutinesWaitForResultsDeliveredAtFrameStart) {
    const std::string port = std::to_string(server_.port());
    // A status of 0 goes with the two cases in which no HTTP response was received.
    struct Case {
        std::string url;
        Kind kind;
        long status;
        std::string body;
    } cases[] = {
        {server_.Url("/ok"), Kind::Ok, 200, "hello"},
        {server_.Url("/status/404"), Kind::HttpError, 404, "status 404"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ok", Kind::NetworkError, 0, ""},
        {"ftp://127.0.0.1:" + port + "/ok", Kind::Refused, 0, ""},
    };
    World world;
    std::vector<Fetcher*> fetchers;
    for (const Case& c : cases) {
        auto* f = world.CreateEntity("Fetcher")->AddComponent<Fetcher>();
        // Must be set before StartRoutine, which runs the routine up to its first wait and so
        // reads the URL immediately.
        f->url = c.url;
        f->StartRoutine(f->Fetch());
        fetchers.push_back(f);
    }
    EXPECT_EQ(&InstallHttp(world), HttpSystem::Of(world));  // one system, added lazily
    ASSERT_TRUE(WaitFor([&] {
        // Nothing here calls Poll: running frames is what delivers the results.
        world.RunFrame(1 / 60.f);
        return std::all_of(fetchers.begin(), fetchers.end(),
                           [](const Fetcher* f) { return f->got.has_value(); });
    }));
    for (size_t i = 0; i < fetchers.size(); ++i) {
        const Case& c = cases[i];
        const Fetcher& f = *fetchers[i];
        SCOPED_TRACE(c.url);
        EXPECT_EQ(f.got->kind, c.kind) << f.got->error;
        EXPECT_EQ(f.got->status, c.status);
        EXPECT_EQ(f.got->body, c.body);
        // Ties the two fields together: the error text is empty exactly when the kind is Ok.
        EXPECT_EQ(f.got->kind == Kind::Ok, f.got->error.empty());
        // Delivered before the frame's hooks, not at some point inside the frame.
        EXPECT_EQ(f.hookSaw, f.routineSaw);
    }
    EXPECT_EQ(world.GetSystem<HttpSystem>()->client().Pending(), 0u);
}

TEST_F(HttpTest, DroppingARequestCancelsIt) {
    World world;
    Entity* e = world.CreateEntity("Fetcher");
    auto* f = e->AddComponent<Fetcher>();
    f->url = server_.Url("/stall?tag=drop");
    f->StartRoutine(f->Fetch());
    HttpClient& client = InstallHttp(world).client();
    // One request is pending before any frame has run, since starting the routine already issued
    // its GET.
    EXPECT_EQ(client.Pending(), 1u);
    // Makes sure the server is holding the request, so the destruction below cancels a running
    // transfer.
    ASSERT_TRUE(WaitFor([&] { return dropArrived_ == 1; }));
    // The routine stops with its entity; its handle goes with the component.
    world.Destroy(e);
    // The frame after Destroy lets the removal complete before the pending count is checked.
    world.RunFrame(1 / 60.f);
    EXPECT_EQ(client.Pending(), 0u);

    // A handle cancelled by hand is invalid and never completes.
    HttpRequest req = InstallHttp(world).Get(server_.Url("/ok"));
    EXPECT_TRUE(req.valid());
    req.Cancel();
    EXPECT_FALSE(req.valid());
    // A cancelled handle does not count as done, so code that waits on done() alone is not woken
    // by a cancel; valid() is what tells the two apart.
    EXPECT_FALSE(req.done());
    EXPECT_EQ(client.Pending(), 0u);
}

}  // namespace
}  // namespace ih
