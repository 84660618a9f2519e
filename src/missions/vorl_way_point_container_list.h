#pragma once
// The scene's registry of the car route: its markers and end marker (scene data), and the
// nearest live entry of any list of objects.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class VorlWayPointContainerList : public ih::Component {
    IH_OBJECT(VorlWayPointContainerList, ih::Component)
public:
    static void Describe(ih::TypeBuilder<VorlWayPointContainerList>& t);

    static inline ih::Ref<VorlWayPointContainerList> instance;
    ih::Ref<ih::Entity> endPoint;
    std::vector<ih::Ref<ih::Entity>> list;

    // The registered container; without one, the first in the run's scene (then registered).
    static VorlWayPointContainerList* Instance();

    void OnCreate() override { instance = this; }

    // Drops empty and destroyed entries from `enemies` in place, then returns the one nearest
    // to `fromThis` (the earlier of equally near ones); null for an empty list.
    ih::Entity* GetClosestEnemy(std::vector<ih::Ref<ih::Entity>>& enemies, const ih::Entity& fromThis) const;
    void SpawnEnsdPoint(ih::Entity* point) {}
};

}  // namespace ironhawk
