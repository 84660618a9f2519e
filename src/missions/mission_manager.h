#pragma once
// One mission of the director: it runs one of its stages at a time. Here: what the director
// needs to start a mission by type. The stages join with the mission stages themselves; until
// then a mission has none to start and says so.
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ironhawk {

class MissionManager : public ih::Component {
    IH_OBJECT(MissionManager, ih::Component)
public:
    // The value names are also the mission type strings handed to the stages.
    enum class MissionName : int32_t {
        Enemies = 0,
        Chase = 1,
        MissionReach = 2,
        MissionCapture = 3
    };

    static void Describe(ih::TypeBuilder<MissionManager>& t) {
        t.Field("missionName", &MissionManager::missionName);
    }

    MissionName missionName = MissionName::Enemies;
    bool isActive = false;         // one of the stages is running
    ih::Callback<> currentAction;  // invoked when the running stage completes

    // Only while idle: starts a stage, then keeps the callback. Otherwise the callback is dropped.
    void StartMissionCaller(ih::Callback<> act);
    void StartRandomMission();

    static const char* NameOf(MissionName n);
};

}  // namespace ironhawk
