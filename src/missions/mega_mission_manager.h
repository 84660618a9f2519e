#pragma once
// The mission director of a gameplay scene: starts one of its missions, a chosen one (by its
// type name) or one drawn at random, and hands the mission's end to the caller's callback. It
// also holds the three pools of objective lines the stages draw from.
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
            .Field("objectiveStartShooting", &MegaMissionManager::objectiveStartShooting)
            .Field("objectiveStartCarChase", &MegaMissionManager::objectiveStartCarChase)
            .Field("objectiveEnd", &MegaMissionManager::objectiveEnd)
            .Op("ClearPrevious", &MegaMissionManager::ClearPrevious)
            .Op("EndMission", &MegaMissionManager::EndMission)
            .Op("OnMissionFail", &MegaMissionManager::OnMissionFail);
    }
    static inline ih::Ref<MegaMissionManager> megaMission;

    std::vector<ih::Ref<MissionManager>> missions;    // in the designer's order
    bool hasMission = false;                          // a randomly started mission runs
    ih::Ref<MissionManager> currentMission;           // the one started at random
    ih::Callback<> action;                            // the caller's completion callback
    std::vector<std::string> objectiveStartShooting;  // opening lines of all but chase stages
    std::vector<std::string> objectiveStartCarChase;  // opening lines of chase stages
    std::vector<std::string> objectiveEnd;            // closing lines
    float missionStartedTimeStamp = 0;                // real time of the last start

    void OnCreate() override {
        if (!megaMission) megaMission = this;
    }

    // With a type: the first mission of that name (the first of all when none matches), even
    // while another runs. Without one (empty): a random one of the first two, unless one runs.
    void StartMission(ih::Callback<> act, const std::string& missionType = {});
    // Index of the first mission named str (exact); 0 when none matches.
    int32_t missonManager(const std::string& str) const;
    // 1 in 39 of 100 draws, 0 otherwise.
    int32_t MissionNo();
    void ClearPrevious();
    void EndMission();
    void OnMissionFail();

    // One line of a pool drawn uniformly; empty (with a warning) when the scene gives none.
    std::string DrawLine(const std::vector<std::string>& pool, const char* what);
};

}  // namespace ironhawk
