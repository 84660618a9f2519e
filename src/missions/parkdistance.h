#pragma once
// The landing check on the hover eagle. Each physics step two rays go down from its feet: when
// both land on a "Buildings" roof less than 0.2 below, the eagle stands on a roof (the landing
// indicator shows and `dontdestroy` is set); when both are farther, it does not. While the eagle
// touches a "Landing" pad, a routine measures its distances to the pad's four park markers and
// marks a perfect park once all four have stayed within 33 units for 0.2 s.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"
#include "engine/physics/scene_queries.h"
#include "player/helicopter_controller.h"
#include "player/landing_check.h"

namespace ironhawk {

class parkdistance : public LandingCheck {
    IH_OBJECT(parkdistance, LandingCheck)
public:
    static void Describe(ih::TypeBuilder<parkdistance>& t);

    static constexpr float kRoofGap = 0.2f;     // a ray shorter than this stands on what it hit
    static constexpr float kParkRange = 33;     // every marker nearer than this: parked
    static constexpr float kParkSettle = 0.2f;  // seconds

    ih::Ref<ih::Entity> ray1Point, ray2Point;
    float raycast1offsetX = 0, raycast1offsetY = 0, raycast1offsetZ = 0;
    float raycast2offsetX = 0, raycast2offsetY = 0, raycast2offsetZ = 0;
    float RayCastRange = 1;
    // The last casts; their object pointers hold only until the next step.
    ih::RaycastHit hit1, hit2;
    ih::Ref<ih::Entity> parkPointFr, parkPointFl, parkPointRr, parkPointRl;
    float distanceFr = 0, distanceFl = 0, distanceRr = 0, distanceRl = 0;
    bool inperfection = false;
    int32_t onetime = 0, oneetime = 0;

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnContactStart(const ih::ContactInfo& c) override;
    void OnContactEnd(const ih::ContactInfo& c) override;

private:
    void SetOnRoof(bool on);
    void SetPerfect(bool on);
    float DistanceTo(const ih::Ref<ih::Entity>& marker) const;
    ih::Routine PerfectPark();
    ih::Routine FailRoutine();
    ih::Ref<HelicopterController> heli_;  // owns the landing indicator
};

}  // namespace ironhawk
