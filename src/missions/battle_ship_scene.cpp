/*
 * Runs a scenario from switch-on to victory by counting enemies down. Enabling takes one count per
 * ship position and one per gun position, then places an enemy at each and binds its callback to
 * this scene. Each callback lowers its own count, and the mission completes when a callback finds
 * both at zero. The shore guards take no part in the counts.
 */
#include "missions/battle_ship_scene.h"

#include "base/game_session.h"
#include "base/sound_manager.h"
#include "enemies/aircraft_enemy_script.h"
#include "enemies/boat_script.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "missions/objective_manager.h"

namespace ironhawk {

void BattleShipScene::OnEnable() {
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionStatement, heading);
    Report("Mission Start : " + missionNameForAnalyticsBase);
    targetAchieve = false;
    // One position stands for one enemy: four ship positions give a count of 4. Both counts must
    // be set before Init, because the spawn loops use them as their bounds.
    totalBattleShips = int32_t(battleShipPosition.size());
    totalAntiAircrafts = int32_t(antiAircraftPositions.size());
    Init();
}

void BattleShipScene::Init() {
    SpawnBattleShipEnemies();
    SpawnAntiAircrafts();
    // The shore guards: no death callback, not counted. The children are not switched on yet
    // while the scenario's own enable step runs.
    enemySpawner = entity()->GetComponentInChildren<SceneEnemiesSpawner>(true);
    if (enemySpawner) enemySpawner->SpawnEnemies();
}

// A copy of t at the position and rotation of `at`, under the scenario.
static ih::Entity* Place(ih::Entity* scenario, const ih::TemplateRef& t, const ih::Entity* at) {
    // An empty template gives null, which both callers log as an error. A missing position marker
    // falls back to the scenario's own position and rotation.
    if (!t) return nullptr;
    const ih::Vec3 p = at ? at->position() : scenario->position();
    const ih::Quat q = at ? at->rotation() : scenario->rotation();
    return scenario->world().Instantiate(*t, p, q, scenario);
}

void BattleShipScene::SpawnBattleShipEnemies() {
    for (int32_t i = 0; i < totalBattleShips; ++i) {
        // There is no index to draw from an empty list, so one error is logged and the loop ends.
        if (battleShips.empty()) {
            ih::log::Error("{}: no battleship template", entity()->name());
            return;
        }
        // The upper bound must be exclusive for the index to stay valid: with three templates the
        // draw is 0, 1 or 2.
        const auto& t = battleShips[size_t(world().random().Range(0, int32_t(battleShips.size())))];
        ih::Entity* ship = Place(entity(), t, battleShipPosition[size_t(i)].get());
        if (auto* boat = ship ? ship->GetComponent<BoatScript>() : nullptr)
            boat->act = ih::Callback<>::Bind(this, &BattleShipScene::EliminateBattleShip);
        else
            ih::log::Error("{}: battleship {} has no BoatScript", entity()->name(), i);
    }
}

void BattleShipScene::SpawnAntiAircrafts() {
    for (int32_t i = 0; i < totalAntiAircrafts; ++i) {
        ih::Entity* gun = Place(entity(), antiAirCraft, antiAircraftPositions[size_t(i)].get());
        if (auto* aa = gun ? gun->GetComponent<AircraftEnemyScript>() : nullptr)
            aa->act = ih::Callback<>::Bind(this, &BattleShipScene::EliminateAntiAirCraft);
        else
            ih::log::Error("{}: anti-aircraft gun {} has no AircraftEnemyScript", entity()->name(), i);
    }
}

// The count stops at zero. With one ship and no guns left, the call takes ships from 1 to 0 and
// completes the mission; with a gun still standing it only lowers the count.
void BattleShipScene::EliminateBattleShip() {
    if (totalBattleShips > 0) --totalBattleShips;
    if (totalAntiAircrafts <= 0 && totalBattleShips <= 0) MissionComplete();
}

void BattleShipScene::EliminateAntiAirCraft() {
    if (totalAntiAircrafts > 0) {
        --totalAntiAircrafts;
        // While guns remain the ships need no look; the last gun falls through to the check below.
        if (totalAntiAircrafts > 0) return;
    }
    if (totalBattleShips <= 0) MissionComplete();
}

void BattleShipScene::CheckCompleteState() {
    if (totalBattleShips == 0 && totalAntiAircrafts == 0) MissionComplete();
}

void BattleShipScene::MissionComplete() {
    // The base step records level progress before the end text, the sound and the session are
    // dealt with.
    CustomSceneMangement::MissionComplete();
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionEnd, "");
    if (SoundManager* sm = SoundManager::Instance.get()) sm->EffectsSounds(sm->onComplete.get());
    Report("Mission End : " + missionNameForAnalyticsBase);
    if (GameSession* game = GameSession::Current()) game->OnComplete();
    targetAchieve = true;
    // Comes last, and takes the ships and guns with it, since they were placed under this entity.
    entity()->SetActive(false);
}

}  // namespace ironhawk
