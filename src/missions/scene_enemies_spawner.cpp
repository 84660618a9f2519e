/*
 * Takes one pooled enemy per filled position, sets it up while parenting it here, and switches it
 * on last. That parenting is what lets DestroyAll find the guards again by searching the
 * hierarchy.
 */
#include "missions/scene_enemies_spawner.h"

#include "enemies/h_enemy.h"
#include "enemies/scene_pool_manager_for_enemies.h"
#include "engine/core/world.h"
#include "engine/kits/minimap_marker.h"

namespace ironhawk {

void SceneEnemiesSpawner::SpawnEnemies() {
    ScenePoolManagerForEnemies* pool = ScenePoolManagerForEnemies::Instance();
    if (!pool) return;
    for (auto& at : spawnEnemies) {
        if (!at) continue;
        ih::Entity* e = pool->InstantaiateEnemies();
        // A failed request skips this position only; the later ones are still tried.
        if (!e) continue;
        e->SetParent(entity());
        if (auto* marker = e->GetComponentInChildren<ih::MinimapMarker>(true)) marker->SetEnabled(false);
        e->SetPositionAndRotation(at->position(), at->rotation());
        if (auto* guard = e->GetComponent<HEnemy>()) guard->aiType = AIType::stationaryAttack;
        e->SetActive(true);
    }
}

// "Switched on" is the guard's own flag: when the spawner itself goes off, its whole
// hierarchy is already off.
void SceneEnemiesSpawner::DestroyAll() {
    std::vector<HEnemy*> guards;
    // Collected into a list first, so the hierarchy is not searched while its guards are being
    // destroyed.
    entity()->GetComponentsInChildren(guards, true);
    for (HEnemy* g : guards)
        if (g->entity()->activeSelf()) world().Destroy(g->entity());
}

}  // namespace ironhawk
