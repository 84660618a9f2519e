#include "missions/base_enemies_scene.h"

#include "enemies/h_enemy.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "missions/objective_manager.h"
#include "missions/scene_pool_manager_for_enemies.h"
#include "shell/local_game_manager.h"
#include "shell/sound_manager.h"

namespace ironhawk {

void BaseEnemiesScene::OnEnable() {
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionStatement, heading);
    Report("Mission Start : " + missionNameForAnalyticsBase);
    staticEnemiesCount = int32_t(statiEnemiesPosition.size());
    waypointEnemiesCount = int32_t(enemiesPositionwithWayPoint.size());
    totalEnemies = staticEnemiesCount + waypointEnemiesCount;
    SpawnWayEnemies();
    SpawnStaticEnemies();
}

void BaseEnemiesScene::Init() {
    SpawnWayEnemies();
    SpawnStaticEnemies();
}

// One guard from the pool, placed under the scenario at `at`, not yet switched on.
static HEnemy* TakeGuard(ih::Entity* scenario, const ih::Entity* at, AIType type) {
    ScenePoolManagerForEnemies* pool = ScenePoolManagerForEnemies::Instance();
    ih::Entity* e = pool ? pool->InstantaiateEnemies() : nullptr;
    if (!e) return nullptr;
    HEnemy* guard = e->GetComponent<HEnemy>();
    if (!guard) {
        ih::log::Error("{}: the pooled enemy '{}' has no HEnemy", scenario->name(), e->name());
        pool->AddToArrayOnDestroy(e);  // back where it came from, not lost switched off
        return nullptr;
    }
    e->SetParent(scenario);
    if (at) e->SetPositionAndRotation(at->position(), at->rotation());
    guard->aiType = type;
    return guard;
}

void BaseEnemiesScene::SpawnWayEnemies() {
    for (int32_t i = 0; i < waypointEnemiesCount; ++i) {
        HEnemy* guard = TakeGuard(entity(), enemiesPositionwithWayPoint[size_t(i)].get(), AIType::patrol);
        if (!guard) continue;
        if (size_t(i) < wapointList.size() && wapointList[size_t(i)]) {
            for (auto& wp : wapointList[size_t(i)]->waypoints) guard->SetPatrolPoints(wp.get());
        } else {
            ih::log::Warning("{}: no route for patrolling guard {}; it stands", entity()->name(), i);
        }
        guard->entity()->SetActive(true);
        guard->OnDeadCallerAction(ih::Callback<>::Bind(this, &BaseEnemiesScene::EliminateEnemies));
    }
}

void BaseEnemiesScene::SpawnStaticEnemies() {
    for (auto& at : statiEnemiesPosition) {
        HEnemy* guard = TakeGuard(entity(), at.get(), AIType::stationaryAttack);
        if (!guard) continue;
        guard->entity()->SetActive(true);
        guard->OnDeadCallerAction(ih::Callback<>::Bind(this, &BaseEnemiesScene::EliminateEnemies));
    }
}

void BaseEnemiesScene::EliminateEnemies() {
    if (totalEnemies <= 0) return;
    if (--totalEnemies == 0) MissionComplete();
}

void BaseEnemiesScene::MissionComplete() {
    CustomSceneMangement::MissionComplete();
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionEnd, "");
    if (SoundManager* sm = SoundManager::Instance.get()) sm->EffectsSounds(sm->onComplete.get());
    Report("Mission End:" + missionNameForAnalyticsBase);
    if (LocalGameManager* game = LocalGameManager::instance.get()) game->OnComplete();
    entity()->SetActive(false);
}

}  // namespace ironhawk
