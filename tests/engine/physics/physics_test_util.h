/*
 * Builds the small worlds that the physics tests step and query, working directly on PhysicsWorld
 * without entities. The builders fill in a definition and hand it to the world, returning the new
 * id. A static box is complete at once, whereas a body comes without a shape and collides with
 * nothing until the caller attaches a collider.
 */
#pragma once
// Shared bits of the physics tests: small world builders.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "engine/physics/physics_world.h"
#include "fixtures/log_capture.h"

namespace ih::test {

inline Pose At(glm::vec3 p) {
    return Pose{p, glm::identity<glm::quat>()};
}
// Yaw turns about +Y, so 90 degrees takes +z to +x.
inline Pose At(glm::vec3 p, float yawDegrees) {
    return Pose{p, glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0))};
}

inline ColliderId StaticBox(PhysicsWorld& w, glm::vec3 centre, glm::vec3 halfExtents, int layer = 0,
                            bool trigger = false) {
    ColliderDef d = BoxDef(halfExtents);
    d.pose = At(centre);
    d.layer = layer;
    d.isTrigger = trigger;
    return w.CreateCollider(kStaticBody, d);
}

// The ground: top face at y = 0.
inline ColliderId Ground(PhysicsWorld& w, float halfSize = 50.0f) {
    return StaticBox(w, glm::vec3(0, -0.5f, 0), glm::vec3(halfSize, 0.5f, halfSize));
}

inline BodyId DynamicBody(PhysicsWorld& w, glm::vec3 position, float mass = 1.0f,
                          bool useGravity = true) {
    BodyDef d;
    d.pose = At(position);
    d.mass = mass;
    d.useGravity = useGravity;
    // Spin is not damped away between contacts.
    d.angularDamping = 0.0f;
    return w.CreateBody(d);
}

inline BodyId KinematicBody(PhysicsWorld& w, glm::vec3 position) {
    BodyDef d;
    d.type = BodyType::Kinematic;
    d.pose = At(position);
    return w.CreateBody(d);
}

// False as soon as one component is NaN or infinite.
inline bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Leaves the events of each step unread; use a recorder where they matter.
inline void StepFor(PhysicsWorld& w, float seconds, float dt = 0.02f) {
    int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) w.Step(dt);
}

}  // namespace ih::test
