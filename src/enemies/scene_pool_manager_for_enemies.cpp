/*
 * Keeps one free list of enemies and one of bullet effects, so that parked entities are reused
 * before new ones are instantiated. Take removes from the front and Park appends at the back, so
 * the entity parked longest goes out first. Both return methods ignore null or dead entities and
 * switch the object off before parking it.
 */
#include "enemies/scene_pool_manager_for_enemies.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/minimap_marker.h"

namespace ironhawk {

ih::Entity* ScenePoolManagerForEnemies::Take(std::vector<ih::Ref<ih::Entity>>& list,
                                             const ih::TemplateRef& prefab, const char* what) {
    // Entries destroyed by someone else since they were parked are dropped.
    std::erase_if(list, [](const ih::Ref<ih::Entity>& e) { return !e; });
    if (!list.empty()) {
        ih::Entity* e = list.front().get();
        list.erase(list.begin());
        return e;
    }
    if (!prefab) {
        ih::log::Error("ScenePoolManagerForEnemies: no {} template to make a new one from", what);
        return nullptr;
    }
    // The copy is switched off to match a parked entity, and it joins a list only once it is
    // returned.
    ih::Entity* copy = world().Instantiate(*prefab);
    if (copy) copy->SetActive(false);
    return copy;
}

ih::Entity* ScenePoolManagerForEnemies::InstantaiateEnemies() { return Take(enemies, enemiesPrefab, "enemy"); }

ih::Entity* ScenePoolManagerForEnemies::InstantaiateBullet() { return Take(bullets, bulletEffect, "bullet effect"); }

void ScenePoolManagerForEnemies::Park(ih::Entity* gm, std::vector<ih::Ref<ih::Entity>>& list) {
    gm->SetParent(entity());
    gm->SetLocalPosition(positionInPool);
    // Returned twice, it is still handed out once.
    if (std::find(list.begin(), list.end(), ih::Ref<ih::Entity>(gm)) == list.end()) list.emplace_back(gm);
}

void ScenePoolManagerForEnemies::AddToArrayOnDestroy(ih::Entity* gm) {
    if (!gm || !gm->IsAlive()) return;
    gm->SetActive(false);
    // Reuse does not touch the marker, so it is enabled here for the enemy's next use.
    if (auto* marker = gm->GetComponentInChildren<ih::MinimapMarker>(true)) marker->SetEnabled(true);
    Park(gm, enemies);
}

void ScenePoolManagerForEnemies::AdddBulletToArray(ih::Entity* gm) {
    if (!gm || !gm->IsAlive()) return;
    gm->SetActive(false);
    Park(gm, bullets);
}

}  // namespace ironhawk
