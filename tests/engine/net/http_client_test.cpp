#include "engine/net/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>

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
                    std::string part(std::min<size_t>(64 << 10, total - sent), 'x');
                    sent += part.size();
                    sink.write(part.data(), part.size());
                    if (sent == total) sink.done();
                    return true;
                });
        });
        s.Get("/stall", [this](const httplib::Request& req, httplib::Response& res) {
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
        s.set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests_; });
        server_.Start();
    }
    void TearDown() override {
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
        EXPECT_TRUE(WaitFor([&] {
            http.Poll();
            return got.has_value();
        }));
        EXPECT_EQ(where, std::this_thread::get_id()) << "callback ran off the polling thread";
        return got.value_or(HttpResult{});
    }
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
    HttpResult r = Fetch("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ok");
    EXPECT_EQ(r.kind, Kind::NetworkError);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
}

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
            EXPECT_TRUE(r.body.empty()) << c.path;
            EXPECT_NE(r.error.find("larger than 1000 bytes"), std::string::npos) << r.error;
        }
    }
}

TEST_F(HttpTest, StallingServerHitsTotalTimeout) {
    HttpOptions opts;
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
    none.maxRedirects = 0;
    EXPECT_EQ(Fetch(server_.Url("/redir"), none).kind, Kind::NetworkError);

    HttpResult loop = Fetch(server_.Url("/loop"));
    EXPECT_EQ(loop.kind, Kind::NetworkError);
    EXPECT_NE(loop.error.find("redirect"), std::string::npos) << loop.error;

    // A redirect may not leave http(s).
    HttpResult file = Fetch(server_.Url("/to-file"));
    EXPECT_EQ(file.kind, Kind::NetworkError);
    EXPECT_TRUE(file.body.empty());
}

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
        EXPECT_FALSE(got) << "delivered inside Get: " << url;
        http.Poll();
        ASSERT_TRUE(got) << "not delivered on the next Poll: " << url;
        EXPECT_EQ(got->kind, Kind::Refused) << url;
        EXPECT_TRUE(got->body.empty());
        EXPECT_FALSE(got->error.empty());
    }
    EXPECT_EQ(http.Pending(), 0u);
    EXPECT_EQ(requests_, 0);
}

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
    EXPECT_EQ(http->Pending(), 1u);
    ASSERT_TRUE(WaitFor([&] {
        http->Poll();
        return ok == 1;
    }));
    EXPECT_EQ(http->Pending(), 0u);

    // A transfer still running when the client goes away: aborted, callback never run.
    http->Get(server_.Url("/stall?tag=drop"), [&](const HttpResult&) { ranDropped = true; });
    ASSERT_TRUE(WaitFor([&] { return dropArrived_ == 1; }));
    http.reset();
    EXPECT_FALSE(ranCancelled);
    EXPECT_FALSE(ranDropped);
}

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
        std::string path = i % 2 ? "/ok" : "/status/500";
        http.Get(server_.Url(path), [&seen, i](const HttpResult&) { ++seen[i]; });
    }
    ASSERT_TRUE(WaitFor([&] {
        http.Poll();
        return http.Pending() == 0;
    }));
    EXPECT_EQ(seen, std::vector<int>(8, 1));
}

TEST_F(HttpTest, Post) {
    HttpResult r = HttpPost(server_.Url("/echo"), "[1,2]", "application/json");
    EXPECT_EQ(r.kind, Kind::Ok) << r.error;
    EXPECT_EQ(r.body, "application/json|[1,2]");

    HttpResult fail = HttpPost(server_.Url("/fail"), "x", "text/plain");
    EXPECT_EQ(fail.kind, Kind::HttpError);
    EXPECT_EQ(fail.status, 500);

    int before = requests_;
    EXPECT_EQ(HttpPost("file:///tmp/x", "x", "text/plain").kind, Kind::Refused);
    EXPECT_EQ(
        HttpPost("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/echo", "x", "text/plain")
            .kind,
        Kind::Refused);
    EXPECT_EQ(requests_, before);

    std::atomic<bool> abort{true};
    EXPECT_EQ(HttpPost(server_.Url("/echo"), "x", "text/plain", {}, &abort).kind,
              Kind::NetworkError);
}

}  // namespace
}  // namespace ih
