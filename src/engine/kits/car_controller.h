#pragma once
// The car-physics kit's car: drives the Rigidbody on its entity each physics step (see
// car_drive.h) from its driving input: SetInput from code (the AI driver), or the joystick's
// "Vertical" (throttle) and "Horizontal" (steer) when readJoystick is set. While
// acceptsControl is false it takes no input at all: what it is given is dropped, and the car
// only rolls where physics takes it.
#include "engine/core/component.h"
#include "engine/kits/car_drive.h"

namespace ih {

class Rigidbody;

class CarController : public Component {
    IH_OBJECT(CarController, Component)
public:
    static void Describe(TypeBuilder<CarController>& t) {
        t.Field("acceptsControl", &CarController::acceptsControl)
            .Field("readJoystick", &CarController::readJoystick)
            .Field("acceleration", &CarController::acceleration)
            .Field("maxSpeed", &CarController::maxSpeed)
            .Field("reverseSpeed", &CarController::reverseSpeed)
            .Field("steerRate", &CarController::steerRate)
            .Field("brake", &CarController::brake)
            .Field("grip", &CarController::grip)
            .Op("SetAcceptsControl", &CarController::SetAcceptsControl)
            .Op("Stop", &CarController::Stop);
    }
    bool acceptsControl = true;
    bool readJoystick = false;
    float acceleration = 12, maxSpeed = 20, reverseSpeed = 6, steerRate = 90, brake = 20, grip = 8;

    // throttle and steer in -1..1 (clamped), kept until changed. Dropped while control is off.
    void SetInput(float throttle, float steer, bool brakeHeld = false);
    void SetAcceptsControl(bool on);
    // Drops the input and stands the body still.
    void Stop();
    const DriveInput& input() const { return input_; }
    float speed() const;  // m/s, along the heading (negative backing up)
    Rigidbody* body() const;

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    DriveInput input_;
    Ref<Rigidbody> body_;
};

}  // namespace ih
