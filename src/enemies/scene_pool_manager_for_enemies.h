#pragma once
// The gameplay scene's pools of humanoid enemies and of enemy bullet effects. Free objects are
// switched off and parked under the pool at positionInPool; a taker places and switches on
// what it gets. An empty pool never fails: it makes a new copy of its template.
#include <vector>

#include "base/singletons.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"

namespace ironhawk {

class ScenePoolManagerForEnemies : public SceneSingleton<ScenePoolManagerForEnemies> {
    IH_OBJECT(ScenePoolManagerForEnemies, SceneSingleton<ScenePoolManagerForEnemies>)
public:
    static void Describe(ih::TypeBuilder<ScenePoolManagerForEnemies>& t) {
        t.Field("enemiesPrefab", &ScenePoolManagerForEnemies::enemiesPrefab)
            .Field("enemies", &ScenePoolManagerForEnemies::enemies)
            .Field("bulletEffect", &ScenePoolManagerForEnemies::bulletEffect)
            .Field("bullets", &ScenePoolManagerForEnemies::bullets)
            .Field("positionInPool", &ScenePoolManagerForEnemies::positionInPool)
            .Op("AddToArrayOnDestroy", &ScenePoolManagerForEnemies::AddToArrayOnDestroy)
            .Op("AdddBulletToArray", &ScenePoolManagerForEnemies::AdddBulletToArray);
    }
    ih::TemplateRef enemiesPrefab;
    std::vector<ih::Ref<ih::Entity>> enemies;  // free, in hand-out order
    ih::TemplateRef bulletEffect;
    std::vector<ih::Ref<ih::Entity>> bullets;
    ih::Vec3 positionInPool{0.0f};  // local to the pool

    // A free enemy (switched off), or a new copy of the template.
    ih::Entity* InstantaiateEnemies();
    // Switches it off, shows its minimap marker again, parks it and lists it last.
    void AddToArrayOnDestroy(ih::Entity* gm);
    ih::Entity* InstantaiateBullet();
    void AdddBulletToArray(ih::Entity* gm);

private:
    ih::Entity* Take(std::vector<ih::Ref<ih::Entity>>& list, const ih::TemplateRef& prefab, const char* what);
    void Park(ih::Entity* gm, std::vector<ih::Ref<ih::Entity>>& list);
};

}  // namespace ironhawk
