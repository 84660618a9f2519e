#pragma once
// The truck convoy scenario: switched on, it shows its objective, sends armed trucks from its
// start point to its end point in waves along the navigation mesh (a truck every 3 s, the next
// wave once the road is empty and no wave is coming) and places its spawner's stationary
// guards. It is won when totalTruckToDestroy trucks are wrecks: the trucks left and the guards
// are removed and the scenario completes and switches itself off.
#include <cstdint>
#include <string>

#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"
#include "engine/render/material.h"
#include "engine/ui/graphics.h"
#include "missions/custom_scene_mangement.h"
#include "missions/scene_enemies_spawner.h"

namespace ironhawk {

class TruckScene : public CustomSceneMangement {
    IH_OBJECT(TruckScene, CustomSceneMangement)
public:
    static void Describe(ih::TypeBuilder<TruckScene>& t);

    ih::Ref<ih::Entity> startPosition;  // where each truck is created
    ih::Ref<ih::Entity> EndPosition;    // where the trucks drive to
    ih::TemplateRef truck;
    int32_t totalTruckToDestroy = 0;
    int32_t totalDestroyed = 0;
    int32_t totalTrucksToSpawnInOneWave = 0;
    int32_t stoppigDistance = 0;  // a truck this close to EndPosition has arrived
    // Trucks of the waves on the road. A truck counts 3 s after it is created, so a truck
    // wrecked before then takes the count below zero for a while.
    int32_t remainingTrucks = 0;
    float truckSpeed = 0;
    float truckTotalHealh = 0;
    bool targetAchieve = false;
    ih::TemplateRef particle;  // explosion effect of a wreck
    ih::Ref<ih::Material> destroyedMaterial;
    ih::Ref<SceneEnemiesSpawner> enemSpawner;  // found among the children
    bool isSpawing = false;                    // a wave is coming
    std::string missionStatement;
    std::string missionEnd;
    ih::Ref<ih::Entity> mainHead;  // shown while the scenario runs
    ih::Ref<ih::Text> totalText;   // "destroyed / total"

    void Spawn();
    ih::Routine SpawnWave();
    void AchieveTarget();
    void MissionComplete() override;
    // The bookkeeping of one truck: a wave when the road is empty, one truck off the road,
    // one truck destroyed.
    void Check();
    void TruckEliminates();
    void TotalDestroyed();

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    int32_t shownDestroyed_ = -1, shownTotal_ = -1;  // what totalText shows
};

}  // namespace ironhawk
