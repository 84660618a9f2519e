#include "services/analytics_manager.h"

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/sdk/analytics_sdk.h"

namespace ironhawk {

void AnalyticsManager::OnStart() {
    if (!Instance) {
        Instance = this;
        world().KeepAlive(entity());
    }
    // Every manager that starts initialises the SDK; a second initialisation changes nothing.
    ih::AnalyticsSdk::Of(world())->InitializeFromSettings();
}

void AnalyticsManager::ReportEvent(std::string eventData) {
    ih::AnalyticsSdk::Of(world())->SendDesignEvent(eventData);
}

}  // namespace ironhawk
