/*
 * Finds or creates the world's analytics component, opens its outbox on first use, and starts a
 * background uploader on that outbox when the settings name an acceptable address. An event is
 * appended to the outbox, then traced, then the uploader, if there is one, is kicked. The uploader
 * is built on a reference to the outbox, so teardown drops the uploader first.
 */
#include "engine/sdk/analytics_sdk.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/device.h"
#include "engine/runtime/trace.h"

namespace ih {

namespace {
Ref<AnalyticsSdk> g_instance;  // the last one created; checked against the asking world
}

void AnalyticsSdk::Describe(TypeBuilder<AnalyticsSdk>& t) {
    t.Op("SendDesignEvent", &AnalyticsSdk::SendDesignEvent);
}

AnalyticsSdk::AnalyticsSdk() = default;

AnalyticsSdk::~AnalyticsSdk() {
    uploader_.reset();
    outbox_.reset();
}

AnalyticsSdk* AnalyticsSdk::Of(World& w) {
    // The cached instance counts only if it belongs to `w`; for another world the search goes on,
    // and ends in a new component if need be.
    if (AnalyticsSdk* a = g_instance.get(); a && &a->world() == &w) return a;
    if (AnalyticsSdk* a = w.FindObjectOfType<AnalyticsSdk>(true)) return a;
    Entity* e = w.CreateEntity("AnalyticsSdk");
    return e->AddComponent<AnalyticsSdk>();
}

AnalyticsSdk* AnalyticsSdk::Instance() {
    World* w = World::Current();
    return w ? Of(*w) : nullptr;
}

void AnalyticsSdk::OnCreate() {
    // A duplicate in the same world leaves g_instance alone and removes itself; an instance from a
    // different world is simply replaced as the cached one.
    if (AnalyticsSdk* other = g_instance.get();
        other && other != this && &other->world() == &world()) {
        log::Warning("a second AnalyticsSdk on '{}' removed: there is one per game",
                     entity()->name());
        world().Destroy(this);
        return;
    }
    g_instance = this;
    world().KeepAlive(entity());
}

void AnalyticsSdk::OnDestroy() {
    // Stop the uploader now (a post in flight is aborted; its events stay in the outbox).
    uploader_.reset();
    outbox_.reset();
    secretKey_.clear();
    // From here on Outbox() returns null, so a late SendDesignEvent is traced but does not reopen
    // the file.
    closed_ = true;
}

AnalyticsOutbox* AnalyticsSdk::Outbox() {
    // Once open, the same outbox is returned. Without a Device nothing is cached, so a later call
    // tries again, though the warning is logged once.
    if (outbox_ || closed_) return outbox_.get();
    Device* d = Device::Of(world());
    if (!d) {
        if (!warnedNoFolder_)
            log::Warning("analytics: no data folder; events are traced but not kept");
        warnedNoFolder_ = true;
        return nullptr;
    }
    outbox_ = std::make_unique<AnalyticsOutbox>(d->persistentDataPath() / kAnalyticsOutboxFile);
    return outbox_.get();
}

void AnalyticsSdk::Initialize(const std::string& gameKey, const std::string& secretKey) {
    if (initialized_) return;
    // Set ahead of the checks below: a call that ends without an uploader still counts, and a
    // second one does nothing.
    initialized_ = true;
    gameKey_ = gameKey;
    secretKey_ = secretKey;
    if (gameKey_.empty() || secretKey_.empty())
        log::Warning("analytics: the game key or secret key is empty");
    AnalyticsOutbox* box = Outbox();
    const Device* d = Device::Of(world());
    const std::string url = d ? d->settings().String("/analytics/uploadUrl") : "";
    // Without a Device the address is empty as well, so both cases end here.
    if (!box || url.empty()) {
        log::Info("analytics: initialised; events wait in the outbox (no upload address)");
        return;
    }
    std::string why;
    if (!IsWebUrl(url, &why)) {
        log::Warning("analytics: upload address refused ({}); events wait in the outbox", why);
        return;
    }
    // uploaderOptions must be filled in by now; this is where they are passed on.
    uploader_ = std::make_unique<AnalyticsUploader>(*box, uploaderOptions);
    uploader_->SetUrl(url);
    log::Info("analytics: initialised; uploading {} waiting event(s) in the background",
              box->Size());
}

void AnalyticsSdk::InitializeFromSettings() {
    const Device* d = Device::Of(world());
    if (!d) {
        Initialize("", "");
        return;
    }
    Initialize(d->settings().String("/analytics/gameKey"),
               d->settings().String("/analytics/secretKey"));
}

void AnalyticsSdk::SendDesignEvent(const std::string& eventId) {
    if (eventId.empty()) {
        log::Warning("analytics: a design event needs an identifier; nothing sent");
        return;
    }
    // Stored before the kick below, so the uploader is woken with the event already in the outbox.
    if (AnalyticsOutbox* box = Outbox()) box->Append(eventId);
    TraceEvent(world(), "analytics", {{"event", eventId}});
    if (uploader_) uploader_->Kick();
}

}  // namespace ih
