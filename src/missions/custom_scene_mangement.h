#pragma once
// The base of every scenario scene: a switched-off object of the gameplay scene that the
// session manager switches on to play it. Completing a scenario first records level progress.
#include <string>

#include "engine/core/component.h"

namespace ironhawk {

class CustomSceneMangement : public ih::Component {
    IH_OBJECT(CustomSceneMangement, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CustomSceneMangement>& t) {
        t.Field("heading", &CustomSceneMangement::heading)
            .Field("missionNameForAnalyticsBase", &CustomSceneMangement::missionNameForAnalyticsBase);
    }
    std::string heading;                      // of the objective panel at the start
    std::string missionNameForAnalyticsBase;  // the scenario's name in analytics events

    // The progress step: when the level played is the highest unlocked one, unlock the next
    // (at most 10). Each scenario overrides it, calling this first.
    virtual void MissionComplete();

protected:
    // A general analytics event, also written to the log so that runs show it.
    void Report(const std::string& event);
};

}  // namespace ironhawk
