#pragma once
// A city person on foot: walks the waypoints of a route in order, round and round, on the
// navigation agent of its object, and stands still for good once a civilian on the same
// object has begun to surrender or collapse.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/nav/nav_agent.h"
#include "missions/way_points_list.h"

namespace ironhawk {

class CivilianAiController;

class CityWalker : public ih::Component {
    IH_OBJECT(CityWalker, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CityWalker>& t);

    ih::Ref<WayPointsList> route;
    int32_t nextPoint = 0;     // the waypoint walked to first
    float arriveDistance = 1;  // a waypoint this near counts as reached
    int32_t arrivals = 0;      // runtime: waypoints reached

    void OnStart() override;
    void OnFrame() override;

private:
    bool WalkToNext();
    ih::Ref<ih::NavMeshAgent> agent_;
    bool halted_ = false;
};

}  // namespace ironhawk
