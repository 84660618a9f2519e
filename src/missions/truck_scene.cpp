/*
 * Runs a convoy scenario from being switched on to switching itself off. OnEnable starts the first
 * wave and the guards; after that two separate counts steer it. remainingTrucks falls with
 * TruckEliminates and decides when the next wave starts, while totalDestroyed rises with
 * TotalDestroyed and decides when the mission is won. Winning sets targetAchieve, which blocks
 * further waves, then clears trucks and guards and reports completion.
 */
#include "missions/truck_scene.h"

#include <string>
#include <vector>

#include "base/game_session.h"
#include "base/sound_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "missions/objective_manager.h"
#include "missions/truck_scripts.h"

namespace ironhawk {

void TruckScene::Describe(ih::TypeBuilder<TruckScene>& t) {
    t.Field("startPosition", &TruckScene::startPosition)
        .Field("EndPosition", &TruckScene::EndPosition)
        .Field("truck", &TruckScene::truck)
        .Field("totalTruckToDestroy", &TruckScene::totalTruckToDestroy)
        .Field("totalTrucksToSpawnInOneWave", &TruckScene::totalTrucksToSpawnInOneWave)
        .Field("stoppigDistance", &TruckScene::stoppigDistance)
        .Field("truckSpeed", &TruckScene::truckSpeed)
        .Field("truckTotalHealh", &TruckScene::truckTotalHealh)
        .Field("particle", &TruckScene::particle)
        .Field("destroyedMaterial", &TruckScene::destroyedMaterial)
        .Field("missionStatement", &TruckScene::missionStatement)
        .Field("missionEnd", &TruckScene::missionEnd)
        .Field("mainHead", &TruckScene::mainHead)
        .Field("totalText", &TruckScene::totalText)
        .Op("Spawn", &TruckScene::Spawn)
        .Op("AchieveTarget", &TruckScene::AchieveTarget)
        .Op("MissionComplete", &TruckScene::MissionComplete)
        .Op("Check", &TruckScene::Check)
        .Op("TruckEliminates", &TruckScene::TruckEliminates)
        .Op("TotalDestroyed", &TruckScene::TotalDestroyed);
}

void TruckScene::OnEnable() {
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionStatement, heading);
    Report("Mission Start :" + missionNameForAnalyticsBase);
    // Has to be cleared before Spawn, which returns at once while it is set.
    targetAchieve = false;
    // The children are not switched on yet while the scenario's own enable step runs.
    enemSpawner = entity()->GetComponentInChildren<SceneEnemiesSpawner>(true);
    Spawn();
    if (enemSpawner) enemSpawner->SpawnEnemies();
    if (mainHead) mainHead->SetActive(true);
}

// The wave routine stops with the scenario; the next start must not find a wave still coming.
void TruckScene::OnDisable() { isSpawing = false; }

void TruckScene::OnFrame() {
    // Rebuilds the text only when one of the two shown numbers has changed.
    if (!totalText || (shownDestroyed_ == totalDestroyed && shownTotal_ == totalTruckToDestroy)) return;
    shownDestroyed_ = totalDestroyed;
    shownTotal_ = totalTruckToDestroy;
    totalText->text = std::to_string(totalDestroyed) + " / " + std::to_string(totalTruckToDestroy);
}

void TruckScene::Spawn() {
    if (targetAchieve) return;
    // A wave that adds no truck would start the next one at once, for ever.
    if (!truck || totalTrucksToSpawnInOneWave <= 0) {
        ih::log::Error("{}: no truck template or no trucks in a wave ({}); no convoy", entity()->name(),
                       totalTrucksToSpawnInOneWave);
        return;
    }
    StartRoutine(SpawnWave(), "SpawnWave");
}

ih::Routine TruckScene::SpawnWave() {
    // A request made while a wave is still arriving ends here without adding trucks, so two waves
    // cannot overlap.
    if (isSpawing) {
        co_await ih::NextFrame();
        co_return;
    }
    isSpawing = true;
    for (int32_t i = 0; i < totalTrucksToSpawnInOneWave; ++i) {
        ih::Entity* at = startPosition ? startPosition.get() : entity();
        // Parented to the scenario, which is how AchieveTarget finds the trucks again.
        world().Instantiate(*truck, at->position(), at->rotation(), entity());
        co_await ih::Wait(3.0f);
        // Counted 3 s after it appears. A truck eliminated within that wait takes the count to -1
        // first, and this brings it back to 0.
        ++remainingTrucks;
    }
    isSpawing = false;
    // TruckEliminates starts nothing while isSpawing is set, so a wave lost before its last wait
    // ends is caught here. In a wave of 2 with both eliminated early, the count goes -1, 0, -1, 0
    // and the next wave starts.
    if (remainingTrucks <= 0) Spawn();
}

void TruckScene::Check() {
    if (remainingTrucks <= 0) Spawn();
}

void TruckScene::TruckEliminates() {
    --remainingTrucks;
    if (remainingTrucks <= 0 && !isSpawing) Spawn();
}

void TruckScene::TotalDestroyed() {
    ++totalDestroyed;
    // Equality matches a single report as the count climbs, so trucks destroyed beyond the target
    // do not complete the mission again.
    if (totalDestroyed == totalTruckToDestroy) {
        targetAchieve = true;
        AchieveTarget();
    }
}

void TruckScene::AchieveTarget() {
    std::vector<TruckScripts*> trucks;
    entity()->GetComponentsInChildren(trucks, true);
    // Goes through the collected list, so trucks that are switched off are removed as well.
    for (TruckScripts* t : trucks) world().Destroy(t->entity());
    if (enemSpawner) enemSpawner->DestroyAll();
    MissionComplete();
}

void TruckScene::MissionComplete() {
    CustomSceneMangement::MissionComplete();
    if (mainHead) mainHead->SetActive(false);
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionEnd, "");
    if (SoundManager* sm = SoundManager::Instance.get()) {
        sm->EffectsSounds(sm->onComplete.get());
        if (sm->bgMission) sm->bgMission->volume = 0;
        if (sm->bgAmbientCity) sm->bgAmbientCity->volume = 0;
    }
    Report("Mission End:" + missionNameForAnalyticsBase);
    if (GameSession* game = GameSession::Current()) game->OnComplete();
    // Kept last, because switching off runs OnDisable and stops the wave routine.
    entity()->SetActive(false);
}

}  // namespace ironhawk
