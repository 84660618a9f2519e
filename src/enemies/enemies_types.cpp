/*
 * Enters the enemy classes and enumerations into the type registry in a single function. Classes
 * are added by type alone, while each enumeration added here comes with its own table of text and
 * value pairs. MechEnemyAi is the exception, since it registers its enumerations through a
 * function of its own.
 */
#include "enemies/enemies_types.h"

#include "enemies/aircraft_enemy_script.h"
#include "enemies/battle_ship_weapon.h"
#include "enemies/boat_script.h"
#include "enemies/bullet_scripts.h"
#include "enemies/civilian_ai_controller.h"
#include "enemies/enemy.h"
#include "enemies/enemy_car_health_system.h"
#include "enemies/enemy_line_of_sight.h"
#include "enemies/h_enemy.h"
#include "enemies/humanoid_ai.h"
#include "enemies/legacy_enemy_ai.h"
#include "enemies/mech_enemy_ai.h"
#include "enemies/mech_shell.h"
#include "enemies/npc_humanoid.h"
#include "enemies/object_manager.h"
#include "enemies/pool_man.h"
#include "enemies/scene_pool_manager_for_enemies.h"
#include "engine/core/reflection.h"

namespace ironhawk {

void RegisterEnemiesTypes() {
    ih::Types().Add<HEnemyValues>();
    ih::Types().Add<HEnemy>();
    ih::Types().Add<Enemy>();
    ih::Types().Add<HumanoidAi>();
    ih::Types().Add<LegacyEnemyAi>();
    // The table is written by hand: an enumerator added to AnimationType has no name in the
    // registry until a pair for it is added here.
    ih::Types().AddEnum<Enemy::AnimationType>({{"Humanoid", Enemy::AnimationType::Humanoid},
                                               {"Generic", Enemy::AnimationType::Generic},
                                               {"Legacy", Enemy::AnimationType::Legacy}});
    // Each text repeats the spelling of its enumerator, capitals included, so renaming one side
    // alone would make the two differ.
    ih::Types().AddEnum<Enemy::ShooingType>({{"rayCast", Enemy::ShooingType::rayCast},
                                             {"lineCast", Enemy::ShooingType::lineCast},
                                             {"bullet", Enemy::ShooingType::bullet}});
    ih::Types().Add<CivilianAiController>();
    ih::Types().Add<EnemyCarHealthSystem>();
    ih::Types().Add<EnemyLineOfSight>();
    ih::Types().Add<NPC::NPCEnemyValues>();
    ih::Types().Add<NPC::NPCManager>();
    ih::Types().Add<NPC::NPCEnemy>();
    ih::Types().Add<NPC::NPCHumanoid>();
    ih::Types().AddEnum<NPC::NPCType>({{"humanoid", NPC::NPCType::humanoid},
                                       {"legacy", NPC::NPCType::legacy},
                                       {"stationary", NPC::NPCType::stationary},
                                       {"generic", NPC::NPCType::generic}});
    ih::Types().Add<BoatScript>();
    ih::Types().Add<AircraftEnemyScript>();
    ih::Types().Add<BattleShipWeapon>();
    ih::Types().Add<CustomBulletScript>();
    ih::Types().Add<BulletEffectScript>();
    // ObjectManager is the base class of Enemy yet is added after it, so this list does not follow
    // the order of inheritance.
    ih::Types().Add<ObjectManager>();
    ih::Types().Add<ScenePoolManagerForEnemies>();
    ih::Types().Add<PoolMan>();
    // The kinds of pooled object; a dead soldier that has a PoolMan is handed back under the kind
    // "enemy" by Enemy::Deactive.
    ih::Types().AddEnum<PoolObjectType>({{"enemy", PoolObjectType::enemy},
                                         {"truck", PoolObjectType::truck},
                                         {"particle", PoolObjectType::particle},
                                         {"bullet", PoolObjectType::bullet},
                                         {"etc", PoolObjectType::etc}});
    // The values stay with the class, so a change to them is made in MechEnemyAi and not in this
    // list.
    MechEnemyAi::RegisterEnums();
    ih::Types().Add<MechEnemyAi>();
    ih::Types().Add<MechShell>();
    ih::Types().AddEnum<AIType>(
        {{"patrol", AIType::patrol}, {"stationary", AIType::stationary}, {"stationaryAttack", AIType::stationaryAttack}});
    // The text "partol" matches its enumerator; a change to it must be carried to whatever refers
    // to the state by that text.
    ih::Types().AddEnum<EnemyState>({{"partol", EnemyState::partol},
                                     {"shoot", EnemyState::shoot},
                                     {"idle", EnemyState::idle},
                                     {"hit", EnemyState::hit},
                                     {"dead", EnemyState::dead}});
}

}  // namespace ironhawk
