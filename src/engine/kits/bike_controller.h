#pragma once
// The motorbike kit's controller: drives a bike's Rigidbody from the joystick each physics
// step (throttle "Vertical", steer "Horizontal"; see car_drive.h), with a brake held from a
// button. The bike is `bike` (its own entity when empty), so one controller can ride
// whichever model is in use. The optional leanModel (a child of the bike carrying the
// visuals) leans into turns by up to leanAngle degrees.
//
// A flying bike (fly set) also climbs and sinks by "V1" at up to climbSpeed m/s and floats
// without gravity while the controller runs.
#include <string>

#include "engine/core/component.h"
#include "engine/kits/car_drive.h"
#include "engine/kits/joystick_axes.h"

namespace ih {

class Rigidbody;

class BikeController : public Component {
    IH_OBJECT(BikeController, Component)
public:
    static void Describe(TypeBuilder<BikeController>& t) {
        t.Field("bike", &BikeController::bike)
            .Field("acceleration", &BikeController::acceleration)
            .Field("maxSpeed", &BikeController::maxSpeed)
            .Field("reverseSpeed", &BikeController::reverseSpeed)
            .Field("steerRate", &BikeController::steerRate)
            .Field("brake", &BikeController::brake)
            .Field("grip", &BikeController::grip)
            .Field("leanModel", &BikeController::leanModel)
            .Field("leanAngle", &BikeController::leanAngle)
            .Field("fly", &BikeController::fly)
            .Field("climbSpeed", &BikeController::climbSpeed)
            .Field("throttleAxis", &BikeController::throttleAxis)
            .Field("steerAxis", &BikeController::steerAxis)
            .Field("climbAxis", &BikeController::climbAxis)
            .Op("SetBike", &BikeController::SetBike)
            .Op("BrakeDown", &BikeController::BrakeDown)
            .Op("BrakeUp", &BikeController::BrakeUp);
    }
    Ref<Entity> bike;
    float acceleration = 14, maxSpeed = 25, reverseSpeed = 5, steerRate = 100, brake = 25,
          grip = 10;
    Ref<Entity> leanModel;
    float leanAngle = 25;
    bool fly = false;
    float climbSpeed = 8;
    std::string throttleAxis = "Vertical", steerAxis = "Horizontal",
                climbAxis = "V1";  // read at start

    void SetBike(Entity* e) { bike = e; }
    void BrakeDown() { braking_ = true; }
    void BrakeUp() { braking_ = false; }
    Rigidbody* body() const;
    float speed() const;  // along the heading

    void OnStart() override;
    void OnDisable() override;
    void OnPhysicsStep() override;

private:
    bool braking_ = false;
    float lean_ = 0;
    Ref<Rigidbody> gravityOff_;  // a flying body whose gravity we switched off
    Name throttleName_ = joystick::kVertical, steerName_ = joystick::kHorizontal,
         climbName_ = joystick::kV1;
};

}  // namespace ih
