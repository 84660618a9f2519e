/*
 * Hands a finished object back to the scene's enemy or bullet pool according to its kind; without
 * a pool instance the object stays untouched.
 */
#include "enemies/pool_man.h"

#include "enemies/scene_pool_manager_for_enemies.h"

namespace ironhawk {

void PoolMan::OnTurningOf(PoolObjectType obj) {
    if (obj != PoolObjectType::enemy && obj != PoolObjectType::bullet) return;
    ScenePoolManagerForEnemies* pool = ScenePoolManagerForEnemies::Instance();
    if (!pool) return;
    if (obj == PoolObjectType::bullet) pool->AdddBulletToArray(entity());
    else pool->AddToArrayOnDestroy(entity());
}

}  // namespace ironhawk
