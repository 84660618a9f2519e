#pragma once
// The analytics SDK: design events by identifier, kept durably in the data folder's outbox
// (engine/net/analytics_outbox.h) and traced as "analytics" {"event"}. When the build's
// settings name an upload address ("/analytics/uploadUrl", http or https), a background
// uploader posts the outbox there; without one, events wait in the outbox.
//
// The keys are held in memory only: never logged, traced, written to the outbox or posted.
// Events sent before Initialize are stored too; uploading starts at Initialize. Initializing
// again changes nothing. One per game, on a persistent entity.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/net/analytics_outbox.h"

namespace ih {

class AnalyticsSdk : public Component {
    IH_OBJECT(AnalyticsSdk, Component)
public:
    static void Describe(TypeBuilder<AnalyticsSdk>& t);
    AnalyticsSdk();
    ~AnalyticsSdk() override;

    // The SDK of `w`: the one there, else a new one on a persistent entity "AnalyticsSdk".
    static AnalyticsSdk* Of(World& w);
    // The SDK of the run's world (World::Current()); null when there is none.
    static AnalyticsSdk* Instance();

    void Initialize(const std::string& gameKey, const std::string& secretKey);
    // With "/analytics/gameKey" and "/analytics/secretKey" of the build's settings.
    void InitializeFromSettings();
    bool initialized() const { return initialized_; }

    // An empty identifier is refused with a warning.
    void SendDesignEvent(const std::string& eventId);

    // How the uploader retries and batches; takes effect at Initialize.
    UploaderOptions uploaderOptions;
    // Null without a data folder (no Device) until the first event or Initialize.
    AnalyticsOutbox* outbox() { return outbox_.get(); }
    // Null unless uploading.
    AnalyticsUploader* uploader() { return uploader_.get(); }

    void OnCreate() override;
    void OnDestroy() override;

private:
    AnalyticsOutbox* Outbox();

    bool initialized_ = false;
    bool warnedNoFolder_ = false;
    bool closed_ = false;  // destroyed: the outbox stays shut
    std::string gameKey_, secretKey_;
    std::unique_ptr<AnalyticsOutbox> outbox_;
    std::unique_ptr<AnalyticsUploader> uploader_;  // after the outbox: stops first
};

}  // namespace ih
