/*
 * Ties the HTTP client to a world's frames and gives callers a handle to check instead of a
 * callback. Get shares a small state between handle and callback; the client's Poll at frame start
 * fills it in.
 */
#include "engine/net/http_system.h"

#include <utility>

#include "engine/core/world.h"

namespace ih {

HttpRequest& HttpRequest::operator=(HttpRequest&& o) noexcept {
    if (this != &o) {
        // Drops the request this handle held before taking over the other. The source ends up
        // without state, so its destructor cancels nothing.
        Cancel();
        state_ = std::move(o.state_);
        client_ = std::move(o.client_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

const HttpResult& HttpRequest::result() const {
    static const HttpResult none;
    return state_ ? state_->result : none;
}

void HttpRequest::Cancel() {
    // A finished request has nothing left to stop, and lock() fails once the system and its client
    // are gone.
    if (state_ && !state_->done)
        if (auto c = client_.lock()) c->Cancel(id_);
    state_.reset();
    client_.reset();
    id_ = 0;
}

HttpSystem::HttpSystem() : client_(std::make_shared<HttpClient>()) {}

HttpSystem* HttpSystem::Of(World& w) { return w.GetSystem<HttpSystem>(); }

HttpRequest HttpSystem::Get(std::string url, HttpOptions opts) {
    HttpRequest req;
    req.state_ = std::make_shared<HttpRequest::State>();
    req.client_ = client_;
    // Weak: a dropped handle's state is not kept alive by a result still on its way.
    req.id_ = client_->Get(
        std::move(url),
        [s = std::weak_ptr<HttpRequest::State>(req.state_)](HttpResult r) {
            if (auto st = s.lock()) {
                st->result = std::move(r);
                st->done = true;
            }
        },
        opts);
    return req;
}

HttpSystem& InstallHttp(World& w) {
    if (auto* s = w.GetSystem<HttpSystem>()) return *s;
    return *w.AddSystem<HttpSystem>();
}

}  // namespace ih
