#pragma once
// One route of waypoint markers, in order (a patrol guard's route in the enemy-base scenario).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class WayPointsList : public ih::Component {
    IH_OBJECT(WayPointsList, ih::Component)
public:
    static void Describe(ih::TypeBuilder<WayPointsList>& t) { t.Field("waypoints", &WayPointsList::waypoints); }
    std::vector<ih::Ref<ih::Entity>> waypoints;
};

}  // namespace ironhawk
