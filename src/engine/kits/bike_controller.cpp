/*
 * Each physics step turns the joystick axes and the held brake into a DriveStep on the body that
 * body() finds at that moment. Flight then overrides the vertical speed, and the lean model is
 * rolled last. gravityOff_ remembers whose gravity to restore when the bike changes or the
 * controller is disabled.
 */
#include "engine/kits/bike_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace ih {

void BikeController::OnStart() {
    throttleName_ = Name::Of(throttleAxis);
    steerName_ = Name::Of(steerAxis);
    climbName_ = Name::Of(climbAxis);
}

Rigidbody* BikeController::body() const {
    const Entity* e = bike ? bike.get() : entity();
    return e ? e->GetComponent<Rigidbody>() : nullptr;
}

float BikeController::speed() const {
    const Rigidbody* rb = body();
    return rb ? glm::dot(rb->velocity(), rb->entity()->forward()) : 0.0f;
}

void BikeController::OnDisable() {
    braking_ = false;
    if (Rigidbody* rb = gravityOff_.get()) rb->SetUseGravity(true);
    gravityOff_ = nullptr;
}

void BikeController::OnPhysicsStep() {
    Rigidbody* rb = body();
    if (!rb || !rb->IsActiveAndEnabled()) return;
    Entity& e = *rb->entity();
    const float dt = world().time().deltaTime;
    const DriveInput in{Unit(joystick::Axis(world(), throttleName_)),
                        Unit(joystick::Axis(world(), steerName_)), braking_};
    const DriveSettings s{acceleration, maxSpeed, reverseSpeed, steerRate, brake, grip};
    DriveStep(*rb, e, s, in, dt);

    if (Rigidbody* off = gravityOff_.get(); off && off != rb) {
        off->SetUseGravity(true);  // the ridden bike changed
        gravityOff_ = nullptr;
    }
    if (fly) {
        // A body already without gravity is not recorded, so it is never given gravity from here.
        if (rb->useGravity) {
            rb->SetUseGravity(false);
            gravityOff_ = rb;
        }
        Vec3 v = rb->velocity();
        const float climb = Unit(joystick::Axis(world(), climbName_)) * climbSpeed;
        // Replaces the vertical speed outright: sinking at 2 with a climb of 8 adds 10.
        rb->AddForce(Vec3(0, climb - v.y, 0), ForceMode::VelocityChange);
    }

    if (Entity* lean = leanModel.get()) {
        // Lean grows with speed up to 5 m/s: at 2.5, full steer leans half of leanAngle.
        const float want = -in.steer * leanAngle * std::clamp(std::abs(speed()) / 5.0f, 0.0f, 1.0f);
        // The cap stops overshoot on steps longer than 0.125 s.
        lean_ += (want - lean_) * std::min(1.0f, 8 * dt);
        lean->SetLocalEulerAngles({0, 0, lean_});
    }
}

}  // namespace ih
