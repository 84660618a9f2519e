/*
 * Turns driving input into one velocity change and one spin for a rigid body per physics step.
 * DriveStep splits the velocity into parts along and across the level heading, lets throttle or
 * brake choose an acceleration, and trims the sideways part by grip. Nothing is kept between
 * calls.
 */
#include "engine/kits/car_drive.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/physics/rigidbody.h"

namespace ih {

float Unit(float v) {
    // The finite check comes first because clamping a NaN returns NaN.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

void DriveStep(Rigidbody& body, const Entity& e, const DriveSettings& s, const DriveInput& in,
               float dt) {
    // Written as a negation so that a NaN step is turned away too.
    if (!(dt > 0) || body.isKinematic) return;
    Vec3 fwd = e.forward();
    fwd.y = 0;
    if (glm::dot(fwd, fwd) < 1e-6f) return;  // standing on its nose
    fwd = glm::normalize(fwd);
    const Vec3 right{fwd.z, 0, -fwd.x};
    const Vec3 v = body.velocity();
    const float along = glm::dot(v, fwd);
    const float side = glm::dot(v, right);
    const float throttle = Unit(in.throttle), steer = Unit(in.steer);

    float accel = 0;  // along the heading, m/s²
    if (throttle > 0) {
        // Rolling back at 2 m/s, full throttle pushes at brake (20), not acceleration (12), until
        // the car is within 0.5 m/s of standstill.
        if (along < -0.5f)
            accel = s.brake * throttle;
        else if (along < s.maxSpeed)
            accel = s.acceleration * throttle;
    } else if (throttle < 0) {
        if (along > 0.5f)
            accel = s.brake * throttle;
        else if (along > -s.reverseSpeed)
            accel = s.acceleration * throttle;
    }
    // Replaces the throttle's choice. At 0.1 m/s with a 0.02 s step the cap is 5 m/s², which ends
    // at 0.
    if (in.brake && std::abs(along) > 1e-3f) {
        // Never past standstill within the step.
        accel = -std::copysign(std::min(s.brake, std::abs(along) / dt), along);
    }
    Vec3 dv = fwd * (accel * dt);
    // Grip 8 over 0.02 s removes 16% of the slide; the cap of 1 keeps a long step from reversing
    // it.
    dv -= right * (side * std::min(1.0f, s.grip * dt));
    body.AddForce(dv, ForceMode::VelocityChange);

    // Turning: only about up, scaled by speed; any pitch or roll spin is taken away.
    const float speedFactor = std::clamp(along / 3.0f, -1.0f, 1.0f);
    const float yawRate = glm::radians(s.steerRate) * steer * speedFactor;
    body.SetAngularVelocity({0, yawRate, 0});
}

}  // namespace ih
