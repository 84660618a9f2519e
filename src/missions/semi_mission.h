#pragma once
// One stage of a mission: shows an objective line, optionally runs the mission clock, spawns
// its targets at free designer positions and checks every 3 s whether the objective is met.
// The kind is the mission type: "Enemies" (with optional further waves), "Chase" (destroy
// the scene's AI cars), "MissionReach" (walk or fly into every reach point) and
// "MissionCapture" (every civilian surrendered). Met, it invokes the callback it was started
// with and shows a closing line.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"

namespace ironhawk {

class DrugDealManager;

class SemiMission : public ih::Component {
    IH_OBJECT(SemiMission, ih::Component)
public:
    static void Describe(ih::TypeBuilder<SemiMission>& t);

    std::vector<ih::Ref<ih::Entity>> position;  // spawn positions
    bool isActive = false;
    bool hasTimeLimit = false;
    float startTime = 0;  // seconds of the countdown
    ih::Callback<> callNextMissionOnCompletion;
    int32_t totalEnemiesToSpawn = 5;  // per spawn batch
    std::string missionType;
    std::vector<ih::Ref<ih::Entity>> temp;  // the batch's targets, in spawn order
    std::string missionStatement, startHeading, missionEndStatement, endHeading;
    bool upRoof = false;     // "Enemies": switch on each soldier's pointer marker
    bool yard = false;       // guidance arrows shown (true) or hidden at start
    bool aiMission = false;  // chase-style lines, and the drug deal runs with the stage
    ih::Ref<DrugDealManager> drug;
    bool hasWaves = false;
    int32_t totalWaves = 0;             // further waves after the first batch
    int32_t currentWave = 0;            // waves spawned so far; never reset
    std::vector<int32_t> wavesEnemies;  // entry k-1: enemies of wave k
    std::vector<int32_t> usedValues;    // positions taken in this batch

    void StartMission(ih::Callback<> fun, const std::string& type);
    void InitMission();
    void SpawnEnemies(const std::string& missionType);
    // A position index of [min, max) not yet used in this batch, or -1 when none is left.
    int32_t UniqueRandomInt(int32_t min, int32_t max);
    void StartChecking();
    void SpawnWaves();
    void DestroyAll();
    void OnCompleteCurrentMission();
    void Fail();
    void WatchVideo();
    void OnMissionFail();

    void OnFrame() override;

    static bool KnownType(const std::string& type);

private:
    void Finish();
    void RestorePlayerHealth();
    void StopClock();
};

}  // namespace ironhawk
