#pragma once
// The one path by which design events leave the device: a persistent component over the
// analytics SDK. The first manager that starts in the run becomes Instance.
#include <string>

#include "engine/core/component.h"

namespace ironhawk {

class AnalyticsManager : public ih::Component {
    IH_OBJECT(AnalyticsManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<AnalyticsManager>& t) {
        t.Op("ReportEvent", &AnalyticsManager::ReportEvent);
    }
    static inline ih::Ref<AnalyticsManager> Instance;

    void OnStart() override;
    // Sent as a design event identifier with no value.
    void ReportEvent(std::string eventData);
};

}  // namespace ironhawk
