#pragma once
// The car-physics kit's AI driver: drives the CarController on its entity along the
// navigation mesh, from one destination to the next. Destinations are its `points` in order
// (round again at the end), or random mesh points within wanderRadius of where it is when it
// has none, each at least wallClearance from the mesh's edge where a few draws find one (a
// car arriving at full speed needs room to turn, or it runs off the mesh); DriveTo sends it
// to one given point first. It follows the corners of the mesh path (searched again every
// repathTime seconds), steering toward the next corner and easing off in turns and near the
// end; within arriveDistance (on the ground plane) it has arrived. A car held up (throttle
// on, however little, no speed, 1.5 s) backs up for a second steering the other way, then
// searches its path again. Without a mesh it drives straight at its destinations. While the
// car does not accept control it gives no input.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/math.h"

namespace ih {

class CarController;

class AiCarController : public Component {
    IH_OBJECT(AiCarController, Component)
public:
    static void Describe(TypeBuilder<AiCarController>& t) {
        t.Field("points", &AiCarController::points)
            .Field("wanderRadius", &AiCarController::wanderRadius)
            .Field("wallClearance", &AiCarController::wallClearance)
            .Field("arriveDistance", &AiCarController::arriveDistance)
            .Field("cornerDistance", &AiCarController::cornerDistance)
            .Field("cruiseThrottle", &AiCarController::cruiseThrottle)
            .Field("repathTime", &AiCarController::repathTime)
            .Op("DriveToNextPoint", &AiCarController::DriveToNextPoint)
            .Op("Halt", &AiCarController::Halt)
            .Op("Resume", &AiCarController::Resume);
    }
    std::vector<Ref<Entity>> points;
    float wanderRadius = 60;
    float wallClearance = 12;
    float arriveDistance = 4;
    float cornerDistance = 3;
    float cruiseThrottle = 0.8f;
    float repathTime = 2;

    CallbackList<> onArrived;

    // Goes to `point` now, then on with its points or random ones. False for a bad point.
    bool DriveTo(const Vec3& point);
    void DriveToNextPoint();
    // Stops giving throttle (the car brakes) until Resume.
    void Halt();
    void Resume() { halted_ = false; }

    std::optional<Vec3> destination() const { return destination_; }
    const std::vector<Vec3>& path() const { return corners_; }
    int32_t arrivals() const { return arrivals_; }

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    std::optional<Vec3> NextDestination();
    void Repath();
    CarController* car() const;

    Ref<CarController> car_;
    std::optional<Vec3> destination_;
    std::vector<Vec3> corners_;
    size_t corner_ = 0;
    float repathLeft_ = 0;
    float stuckFor_ = 0, reverseLeft_ = 0, lastSteer_ = 0;
    int32_t pointIndex_ = 0;
    int32_t arrivals_ = 0;
    bool halted_ = false;
};

}  // namespace ih
