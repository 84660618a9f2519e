#pragma once
// The battleship scenario: switched on, it shows its objective, places its ships and
// anti-aircraft guns and its spawner's shore guards; it is won when no ship and no gun is left.
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "missions/custom_scene_mangement.h"
#include "missions/scene_enemies_spawner.h"

namespace ironhawk {

class BattleShipScene : public CustomSceneMangement {
    IH_OBJECT(BattleShipScene, CustomSceneMangement)
public:
    static void Describe(ih::TypeBuilder<BattleShipScene>& t) {
        t.Field("battleShips", &BattleShipScene::battleShips)
            .Field("battleShipPosition", &BattleShipScene::battleShipPosition)
            .Field("antiAirCraft", &BattleShipScene::antiAirCraft)
            .Field("antiAircraftPositions", &BattleShipScene::antiAircraftPositions)
            .Field("missionStatement", &BattleShipScene::missionStatement)
            .Field("missionEnd", &BattleShipScene::missionEnd)
            .Op("Init", &BattleShipScene::Init)
            .Op("SpawnBattleShipEnemies", &BattleShipScene::SpawnBattleShipEnemies)
            .Op("SpawnAntiAircrafts", &BattleShipScene::SpawnAntiAircrafts)
            .Op("EliminateBattleShip", &BattleShipScene::EliminateBattleShip)
            .Op("EliminateAntiAirCraft", &BattleShipScene::EliminateAntiAirCraft)
            .Op("CheckCompleteState", &BattleShipScene::CheckCompleteState)
            .Op("MissionComplete", &BattleShipScene::MissionComplete);
    }
    std::vector<ih::TemplateRef> battleShips;  // each ship is a random one of them
    std::vector<ih::Ref<ih::Entity>> battleShipPosition;
    int32_t totalBattleShips = 0;  // still afloat
    ih::TemplateRef antiAirCraft;
    std::vector<ih::Ref<ih::Entity>> antiAircraftPositions;
    int32_t totalAntiAircrafts = 0;  // still standing
    bool targetAchieve = false;
    ih::Ref<SceneEnemiesSpawner> enemySpawner;  // found among the children
    std::string missionStatement;
    std::string missionEnd;

    void Init();
    void SpawnBattleShipEnemies();
    void SpawnAntiAircrafts();
    // Death callbacks of each ship and each gun.
    void EliminateBattleShip();
    void EliminateAntiAirCraft();
    void CheckCompleteState();
    void MissionComplete() override;

    void OnEnable() override;
};

}  // namespace ironhawk
