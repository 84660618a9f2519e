#pragma once
// The world's HTTP facility: one HttpClient whose finished requests are delivered at the start
// of every frame, on the thread running the frame, and request handles routines wait on:
//   req_ = InstallHttp(world()).Get(url);
//   co_await WaitUntil([this] { return req_.done(); });
//   if (req_.result().kind == HttpResult::Kind::Ok) Use(req_.result().body);
// Installed lazily by InstallHttp; callers that want callbacks use client() directly.
#include <memory>
#include <string>

#include "engine/core/system.h"
#include "engine/net/http_client.h"

namespace ih {

class World;

// One GET. Move-only; dropping or cancelling it before its result arrives aborts the request.
class HttpRequest {
public:
    HttpRequest() = default;
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&& o) noexcept;
    ~HttpRequest() { Cancel(); }

    // False for a default or cancelled handle.
    bool valid() const { return state_ != nullptr; }
    // True from the frame whose start delivered the result.
    bool done() const { return state_ && state_->done; }
    // Meaningful once done (a NetworkError without text before).
    const HttpResult& result() const;
    // The result will never arrive; the handle becomes invalid.
    void Cancel();

private:
    friend class HttpSystem;
    struct State {
        bool done = false;
        HttpResult result;
    };
    std::shared_ptr<State> state_;
    std::weak_ptr<HttpClient> client_;  // gone with the world's system
    HttpRequestId id_ = 0;
};

class HttpSystem : public System {
public:
    HttpSystem();
    static HttpSystem* Of(World& w);

    HttpRequest Get(std::string url, HttpOptions opts = {});
    HttpClient& client() { return *client_; }

    // Delivers what finished since the last frame.
    void OnFrameBegin() override { client_->Poll(); }

private:
    std::shared_ptr<HttpClient> client_;
};

// The world's HTTP system, added if missing (also from inside a frame).
HttpSystem& InstallHttp(World& w);

}  // namespace ih
