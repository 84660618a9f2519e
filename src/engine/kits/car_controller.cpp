/*
 * Holds the latest input and hands it to DriveStep on the entity's Rigidbody each physics step.
 * Input comes from SetInput or, with readJoystick set, from the joystick axes, and stays in force
 * until replaced or cleared. body_ is looked up once in OnStart, and the methods here do nothing
 * to the body when it is null.
 */
#include "engine/kits/car_controller.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/joystick_axes.h"
#include "engine/physics/rigidbody.h"

namespace ih {

void CarController::OnStart() {
    body_ = GetComponent<Rigidbody>();
    if (!body_)
        log::Warning("{}: a car controller needs a Rigidbody on its object", entity()->Path());
}

Rigidbody* CarController::body() const {
    return body_.get();
}

void CarController::SetInput(float throttle, float steer, bool brakeHeld) {
    if (!acceptsControl) return;
    input_ = {Unit(throttle), Unit(steer), brakeHeld};
}

void CarController::SetAcceptsControl(bool on) {
    acceptsControl = on;
    if (!on) input_ = {};
}

void CarController::Stop() {
    input_ = {};
    if (Rigidbody* rb = body_.get()) {
        rb->SetVelocity(Vec3(0));
        rb->SetAngularVelocity(Vec3(0));
    }
}

float CarController::speed() const {
    const Rigidbody* rb = body_.get();
    return rb ? glm::dot(rb->velocity(), entity()->forward()) : 0.0f;
}

void CarController::OnPhysicsStep() {
    Rigidbody* rb = body_.get();
    if (!rb || !rb->IsActiveAndEnabled()) return;
    // The flag can be cleared without SetAcceptsControl, so the input is dropped here too.
    if (!acceptsControl) {
        input_ = {};
        return;
    }
    // The joystick replaces throttle and steer; the brake keeps its earlier value.
    if (readJoystick)
        input_ = {Unit(joystick::Axis(world(), joystick::kVertical)),
                  Unit(joystick::Axis(world(), joystick::kHorizontal)), input_.brake};
    const DriveSettings s{acceleration, maxSpeed, reverseSpeed, steerRate, brake, grip};
    DriveStep(*rb, *entity(), s, input_, world().time().deltaTime);
}

}  // namespace ih
