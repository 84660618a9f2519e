/*
 * Runs a scenario that ends when its count of living guards reaches zero. OnEnable clears
 * leftovers, sets the counts and spawns both groups through TakeGuard, which draws on the shared
 * enemy pool. Each guard's death callback leads to EliminateEnemies, which lowers totalEnemies and
 * calls MissionComplete at zero. That switches the entity off, and switching it on again begins a
 * new run.
 */
#include "missions/base_enemies_scene.h"

#include "base/game_session.h"
#include "base/sound_manager.h"
#include "enemies/h_enemy.h"
#include "enemies/scene_pool_manager_for_enemies.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "missions/objective_manager.h"

namespace ironhawk {

// Guards of an earlier run still below the scenario (the dead wait 4 s for the pool) go back
// to the pool before its children wake: they would run Init again with the old death
// callback and count toward the new run.
void BaseEnemiesScene::ReleaseEarlierGuards() {
    // The guards are collected first, so the walk over the children is finished before any guard
    // is handed away.
    std::vector<HEnemy*> earlier;
    for (ih::Entity* child : entity()->children())
        if (HEnemy* g = child->GetComponent<HEnemy>()) earlier.push_back(g);
    ScenePoolManagerForEnemies* pool = ScenePoolManagerForEnemies::Instance();
    for (HEnemy* g : earlier) {
        // The empty callback keeps this guard from counting in the new run, and the cancelled
        // invoke can no longer fire on a guard that the pool may hand out again.
        g->OnDeadCallerAction({});
        g->CancelInvoke("TurnOffGameObject");
        if (pool) pool->AddToArrayOnDestroy(g->entity());
        else world().Destroy(g->entity());
    }
    if (!earlier.empty())
        ih::log::Info("{}: {} guards of the earlier run back to the pool", entity()->name(), earlier.size());
}

void BaseEnemiesScene::OnEnable() {
    ReleaseEarlierGuards();
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionStatement, heading);
    Report("Mission Start : " + missionNameForAnalyticsBase);
    // The counts must be set before spawning, as SpawnWayEnemies loops up to waypointEnemiesCount.
    // With 3 stationary and 2 patrol positions, totalEnemies starts at 5.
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
    // Placed after the change of parent, so the guard ends up at the marker's own pose. Without a
    // marker no pose is set here.
    if (at) e->SetPositionAndRotation(at->position(), at->rotation());
    guard->aiType = type;
    return guard;
}

void BaseEnemiesScene::SpawnWayEnemies() {
    for (int32_t i = 0; i < waypointEnemiesCount; ++i) {
        HEnemy* guard = TakeGuard(entity(), enemiesPositionwithWayPoint[size_t(i)].get(), AIType::patrol);
        if (!guard) continue;
        // Routes are matched by index and the list may be shorter than the positions: with 2
        // routes and 3 guards, guard 2 gets the warning.
        if (size_t(i) < wapointList.size() && wapointList[size_t(i)]) {
            for (auto& wp : wapointList[size_t(i)]->waypoints) guard->SetPatrolPoints(wp.get());
        } else {
            ih::log::Warning("{}: no route for patrolling guard {}; it stands", entity()->name(), i);
        }
        // Switched on only once the route is filled in, so the guard has its patrol points when it
        // wakes.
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
    // Calls after the count has reached zero are ignored, so the mission cannot complete twice in
    // one run.
    if (totalEnemies <= 0) return;
    if (--totalEnemies == 0) MissionComplete();
}

void BaseEnemiesScene::MissionComplete() {
    CustomSceneMangement::MissionComplete();
    // The text, the sound and the session are each optional; a missing one skips only its own
    // step.
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionEnd, "");
    if (SoundManager* sm = SoundManager::Instance.get()) sm->EffectsSounds(sm->onComplete.get());
    Report("Mission End:" + missionNameForAnalyticsBase);
    if (GameSession* game = GameSession::Current()) game->OnComplete();
    // Comes last, after the end of the mission has been shown and reported.
    entity()->SetActive(false);
}

}  // namespace ironhawk
