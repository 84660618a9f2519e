#pragma once
// What a contact event tells each of the two entities (Component::OnContactStart/End).
// Pointers are valid during the call only; keep a Ref to hold on to anything.
#include <array>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace ih {

class Collider;
class Entity;
class Rigidbody;

struct ContactInfo {
    Collider* collider = nullptr;          // the other collider
    Entity* entity = nullptr;              // its entity
    Rigidbody* rigidbody = nullptr;        // the other's body; null when it is static
    Collider* thisCollider = nullptr;      // ours
    int pointCount = 0;                    // 0 on contact end
    std::array<ContactPoint, 4> points{};  // normals point from the other towards us
    Vec3 relativeVelocity{0.0f};           // our velocity minus the other's, just before the step
};

}  // namespace ih
