#pragma once
// The mission director of a gameplay scene. Here: starting a mission by its type name with a
// completion callback, and the completion that every mission it starts reports to.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "missions/mission_manager.h"

namespace ironhawk {

class MegaMissionManager : public ih::Component {
    IH_OBJECT(MegaMissionManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<MegaMissionManager>& t) {
        t.Field("missions", &MegaMissionManager::missions)
            .Op("EndMission", &MegaMissionManager::EndMission)
            .Op("OnMissionFail", &MegaMissionManager::OnMissionFail);
    }
    static inline ih::Ref<MegaMissionManager> megaMission;

    std::vector<ih::Ref<MissionManager>> missions;  // in the designer's order
    bool hasMission = false;
    ih::Ref<MissionManager> currentMission;
    ih::Callback<> action;  // the caller's completion callback
    float missionStartedTimeStamp = 0;

    void OnCreate() override {
        if (!megaMission) megaMission = this;
    }

    // Starts the mission whose type name is missionType (the first one when none matches) and
    // keeps act for EndMission. A running mission does not block this.
    void StartMission(ih::Callback<> act, const std::string& missionType);
    // Index of the first mission named str (exact); 0 when none matches.
    int32_t missonManager(const std::string& str) const;
    void EndMission();
    void OnMissionFail();
};

}  // namespace ironhawk
