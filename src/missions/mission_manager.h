#pragma once
// One mission of the director: a fixed array of stages, of which it runs one at a time, drawn
// at random so that the same stage never runs twice in a row. The running stage's completion
// reaches the callback given at the start, or the director's EndMission without one.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ironhawk {

class SemiMission;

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

    static void Describe(ih::TypeBuilder<MissionManager>& t);

    std::vector<ih::Ref<SemiMission>> semiMission;  // scene-set
    bool isActive = false;                          // one of the stages is running
    ih::Ref<SemiMission> currentMission;            // the running stage
    int32_t totalSubMissions = 0;                   // the length of semiMission, set at creation
    ih::Callback<> currentAction;                   // invoked when the running stage completes
    MissionName missionName = MissionName::Enemies;
    int32_t previous = -1;  // the stage started last

    void OnCreate() override { totalSubMissions = int32_t(semiMission.size()); }

    // Only while idle: starts a stage, then keeps the callback. Otherwise the callback is dropped.
    void StartMissionCaller(ih::Callback<> act);
    void StartRandomMission();
    // A value of [min, max) other than previous, stored in previous. A range holding previous
    // alone gives previous again (a one-stage mission plays its stage again), with a log line.
    int32_t UniqueRandomInt(int32_t min, int32_t max);
    void CompleteMissionCaller() { OnMissionComplete(); }
    void OnMissionComplete();
    void OnMissionFail();

    static const char* NameOf(MissionName n);
};

}  // namespace ironhawk
