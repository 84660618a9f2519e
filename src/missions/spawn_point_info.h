#pragma once
// On a spawn position: which target stands on it. A position that holds a target keeps its
// first one until the target releases it (DoneCondition, registered with its ObjectManager).
#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class SpawnPointInfo : public ih::Component {
    IH_OBJECT(SpawnPointInfo, ih::Component)
public:
    static void Describe(ih::TypeBuilder<SpawnPointInfo>& t) {
        t.Op("Spawned", &SpawnPointInfo::Spawned).Op("DoneCondition", &SpawnPointInfo::DoneCondition);
    }
    ih::Ref<ih::Entity> spawned;
    bool hasValue = false;

    void Spawned(ih::Entity* obj) {
        if (hasValue) return;
        spawned = obj;
        hasValue = true;
    }
    void DoneCondition() {
        spawned = nullptr;
        hasValue = false;
    }
};

}  // namespace ironhawk
