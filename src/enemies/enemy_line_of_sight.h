#pragma once
// A list of objects an enemy car's designers keep beside it; it has no behaviour.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class EnemyLineOfSight : public ih::Component {
    IH_OBJECT(EnemyLineOfSight, ih::Component)
public:
    static void Describe(ih::TypeBuilder<EnemyLineOfSight>& t) { t.Field("obj", &EnemyLineOfSight::obj); }
    std::vector<ih::Ref<ih::Entity>> obj;
};

}  // namespace ironhawk
