/*
 * Registers the container's fields, finds the scene's container on demand and picks the nearest
 * entry of a list.
 */
#include "missions/vorl_way_point_container_list.h"

#include <glm/gtx/norm.hpp>
#include <limits>

#include "engine/core/world.h"

namespace ironhawk {

void VorlWayPointContainerList::Describe(ih::TypeBuilder<VorlWayPointContainerList>& t) {
    t.Field("endPoint", &VorlWayPointContainerList::endPoint)
        .Field("list", &VorlWayPointContainerList::list)
        .Op("SpawnEnsdPoint", &VorlWayPointContainerList::SpawnEnsdPoint);
}

VorlWayPointContainerList* VorlWayPointContainerList::Instance() {
    // A destroyed container tests false, like the entries dropped in GetClosestEnemy, so the next
    // call searches again.
    if (!instance)
        if (ih::World* w = ih::World::Current()) instance = w->FindObjectOfType<VorlWayPointContainerList>();
    return instance.get();
}

ih::Entity* VorlWayPointContainerList::GetClosestEnemy(std::vector<ih::Ref<ih::Entity>>& enemies,
                                                       const ih::Entity& fromThis) const {
    std::erase_if(enemies, [](const ih::Ref<ih::Entity>& e) { return !e; });
    ih::Entity* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    const ih::Vec3 from = fromThis.position();
    // Squared lengths rank like lengths: distances 3 and 4 compare as 9 and 16. `!best` accepts
    // the first entry even when its distance is not below infinity.
    for (const ih::Ref<ih::Entity>& e : enemies)
        if (const float d = glm::length2(e->position() - from); d < bestD || !best) {
            best = e.get();
            bestD = d;
        }
    return best;
}

}  // namespace ironhawk
