#pragma once
// On the city: scatters props (barrels) next to designer points once the city starts.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"

namespace ironhawk {

class AliveCityManager : public ih::Component {
    IH_OBJECT(AliveCityManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<AliveCityManager>& t) {
        t.Field("prefabsToSpawn", &AliveCityManager::prefabsToSpawn)
            .Field("pointsToTransformAt", &AliveCityManager::pointsToTransformAt)
            .Op("randomlySpawnBarrels", &AliveCityManager::randomlySpawnBarrels);
    }
    std::vector<ih::TemplateRef> prefabsToSpawn;
    std::vector<ih::Ref<ih::Entity>> pointsToTransformAt;

    // Per point, r drawn from [0, templates): r 0 or 1 puts a copy of template r 10 units to
    // the point's right; any other r leaves the point empty.
    void randomlySpawnBarrels();

    void OnStart() override { randomlySpawnBarrels(); }
};

}  // namespace ironhawk
