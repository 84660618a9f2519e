/*
 * Makes one random draw per point and places a copy only when the draw picks a usable template.
 */
#include "missions/alive_city_manager.h"

#include "engine/core/world.h"

namespace ironhawk {

void AliveCityManager::randomlySpawnBarrels() {
    for (auto& point : pointsToTransformAt) {
        // Drawn before the null check, so an empty point still uses up a random number.
        const int32_t r = world().random().Range(0, int32_t(prefabsToSpawn.size()));
        if (!point || (r != 0 && r != 1) || size_t(r) >= prefabsToSpawn.size()) continue;
        const ih::TemplateRef& t = prefabsToSpawn[size_t(r)];
        if (!t) continue;
        world().Instantiate(*t, point->position() + point->right() * 10.0f, t.t->root()->rotation());
    }
}

}  // namespace ironhawk
