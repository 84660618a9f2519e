/*
 * Adds the mission classes to the type registry in a single function, which is why it includes so
 * many headers. The list is written out by hand: a new component needs its own Add line here, with
 * its definition included above, before this function registers it. The values of MissionName are
 * registered with their text names next to the class that owns them.
 */
#include "missions/missions_types.h"

#include "engine/core/reflection.h"
#include "missions/alive_city_manager.h"
#include "missions/arrow_script.h"
#include "missions/base_enemies_scene.h"
#include "missions/city_census.h"
#include "missions/city_walker.h"
#include "missions/battle_ship_scene.h"
#include "missions/creating_way_point_system.h"
#include "missions/crowd_focus.h"
#include "missions/custom_scene_mangement.h"
#include "missions/destructable_items.h"
#include "missions/drug_deal_manager.h"
#include "missions/enemy_container.h"
#include "missions/hover_eagle_scene.h"
#include "missions/mech_scene.h"
#include "missions/mega_mission_manager.h"
#include "missions/mission_level_scene.h"
#include "missions/mission_manager.h"
#include "missions/objective_manager.h"
#include "missions/parkdistance.h"
#include "missions/reach_point.h"
#include "missions/scene_enemies_spawner.h"
#include "missions/semi_mission.h"
#include "missions/spawn_point_info.h"
#include "missions/time_manager.h"
#include "missions/time_script.h"
#include "missions/truck_scene.h"
#include "missions/truck_scripts.h"
#include "missions/truck_weapon.h"
#include "missions/vicinity_trigger.h"
#include "missions/vorl_way_point_container_list.h"
#include "missions/way_points_list.h"
#include "missions/waypoint.h"

namespace ironhawk {

void RegisterMissionsTypes() {
    ih::Types().Add<ObjectiveManager>();
    ih::Types().Add<MegaMissionManager>();
    ih::Types().Add<MissionManager>();
    using N = MissionManager::MissionName;
    // Each text equals what MissionManager::NameOf returns for the same value. The two lists are
    // separate, so a new mission kind needs an entry in both, and a differing spelling would make
    // the registered names disagree with the mission type strings.
    ih::Types().AddEnum<N>({{"Enemies", N::Enemies},
                            {"Chase", N::Chase},
                            {"MissionReach", N::MissionReach},
                            {"MissionCapture", N::MissionCapture}});
    ih::Types().Add<SemiMission>();
    // Bases do not come first in this list: MissionLevelScene, MechScene and HoverEagleScene are
    // added before CustomSceneMangement, from which they derive.
    ih::Types().Add<MissionLevelScene>();
    ih::Types().Add<TimeManager>();
    ih::Types().Add<TimeScript>();
    ih::Types().Add<ReachPoint>();
    ih::Types().Add<DrugDealManager>();
    ih::Types().Add<DestructableItems>();
    ih::Types().Add<DestructableManager>();
    ih::Types().Add<parkdistance>();
    ih::Types().Add<MechScene>();
    ih::Types().Add<HoverEagleScene>();
    ih::Types().Add<EnemyContainer>();
    ih::Types().Add<SpawnPointInfo>();
    ih::Types().Add<SceneEnemiesSpawner>();
    ih::Types().Add<AliveCityManager>();
    ih::Types().Add<WayPointsList>();
    ih::Types().Add<Waypoint>();
    ih::Types().Add<CityWalker>();
    ih::Types().Add<CityCensus>();
    ih::Types().Add<CrowdFocus>();
    ih::Types().Add<VorlWayPointContainerList>();
    ih::Types().Add<CreatingWayPointSystem>();
    // ArrowsVicinityCheck and TurnOnInVicinity, like DestructableManager further up, have no
    // include named after them. Their definitions come in through the other headers, so dropping
    // an include that looks unneeded can break these lines.
    ih::Types().Add<ArrowsVicinityCheck>();
    ih::Types().Add<TurnOnInVicinity>();
    ih::Types().Add<ArrowScript>();
    ih::Types().Add<CustomSceneMangement>();
    ih::Types().Add<BaseEnemiesScene>();
    ih::Types().Add<BattleShipScene>();
    ih::Types().Add<TruckScene>();
    ih::Types().Add<TruckScripts>();
    ih::Types().Add<TruckWeapon>();
}

}  // namespace ironhawk
