#pragma once
// A child of a scenario scene: one stationary-attack guard from the pool at every position,
// kept off the minimap. Its switched-on guards are destroyed when it is switched off.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class SceneEnemiesSpawner : public ih::Component {
    IH_OBJECT(SceneEnemiesSpawner, ih::Component)
public:
    static void Describe(ih::TypeBuilder<SceneEnemiesSpawner>& t) {
        t.Field("spawnEnemies", &SceneEnemiesSpawner::spawnEnemies)
            .Op("SpawnEnemies", &SceneEnemiesSpawner::SpawnEnemies)
            .Op("DestroyAll", &SceneEnemiesSpawner::DestroyAll);
    }
    std::vector<ih::Ref<ih::Entity>> spawnEnemies;

    void SpawnEnemies();
    // Destroys (does not pool) every guard below it that is itself switched on.
    void DestroyAll();

    void OnDisable() override { DestroyAll(); }
};

}  // namespace ironhawk
