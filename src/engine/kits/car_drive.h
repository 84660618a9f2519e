#pragma once
// Arcade driving of a rigid body on the ground, shared by the car and bike controllers. One
// physics step: the throttle pushes along the body's heading up to maxSpeed (back up to
// reverseSpeed; a throttle against the motion brakes first), the brake slows it, grip takes
// away sideways sliding, and steering turns it about the world's up axis, in proportion to
// its speed up to full turn at 3 m/s, reversed when backing up. Its other turning is taken
// away, so it stays upright.
#include "engine/core/math.h"

namespace ih {

class Entity;
class Rigidbody;

struct DriveSettings {
    float acceleration = 12;  // m/s² at full throttle
    float maxSpeed = 20;      // m/s forward
    float reverseSpeed = 6;   // m/s backward
    float steerRate = 90;     // degrees per second at full steer
    float brake = 20;         // m/s² of braking
    float grip = 8;           // 1/s: how fast sideways sliding dies
};

struct DriveInput {
    float throttle = 0;  // -1..1
    float steer = 0;     // -1..1, right positive
    bool brake = false;
};

void DriveStep(Rigidbody& body, const Entity& e, const DriveSettings& s, const DriveInput& in,
               float dt);

// Clamps to -1..1; non-finite reads 0.
float Unit(float v);

}  // namespace ih
