#pragma once
// The enemy-base scenario: switched on, it shows its objective, takes patrolling and
// stationary guards from the pool and counts their deaths; the last one completes it.
#include <string>
#include <vector>

#include "engine/core/entity.h"
#include "missions/custom_scene_mangement.h"
#include "missions/way_points_list.h"

namespace ironhawk {

class BaseEnemiesScene : public CustomSceneMangement {
    IH_OBJECT(BaseEnemiesScene, CustomSceneMangement)
public:
    static void Describe(ih::TypeBuilder<BaseEnemiesScene>& t) {
        t.Field("wapointList", &BaseEnemiesScene::wapointList)
            .Field("enemiesPositionwithWayPoint", &BaseEnemiesScene::enemiesPositionwithWayPoint)
            .Field("statiEnemiesPosition", &BaseEnemiesScene::statiEnemiesPosition)
            .Field("missionStatement", &BaseEnemiesScene::missionStatement)
            .Field("missionEnd", &BaseEnemiesScene::missionEnd)
            .Op("SpawnWayEnemies", &BaseEnemiesScene::SpawnWayEnemies)
            .Op("SpawnStaticEnemies", &BaseEnemiesScene::SpawnStaticEnemies)
            .Op("Init", &BaseEnemiesScene::Init)
            .Op("EliminateEnemies", &BaseEnemiesScene::EliminateEnemies)
            .Op("MissionComplete", &BaseEnemiesScene::MissionComplete);
    }
    // Entry i is the route of patrolling guard i.
    std::vector<ih::Ref<WayPointsList>> wapointList;
    std::vector<ih::Ref<ih::Entity>> enemiesPositionwithWayPoint;
    std::vector<ih::Ref<ih::Entity>> statiEnemiesPosition;
    int32_t staticEnemiesCount = 0;
    int32_t waypointEnemiesCount = 0;
    int32_t totalEnemies = 0;  // still alive
    std::string missionStatement;
    std::string missionEnd;

    void SpawnWayEnemies();
    void SpawnStaticEnemies();
    void Init();
    // The death callback of each guard.
    void EliminateEnemies();
    void MissionComplete() override;

    void OnEnable() override;

private:
    void ReleaseEarlierGuards();
};

}  // namespace ironhawk
