#pragma once
// Entity-level casts and overlaps over a world's physics (nothing is found without
// InstallPhysics). Colliders enabled since the last step are included; transforms are those
// of the last step (moves since then count from the next step). Trigger colliders are hit
// unless the query says QueryTriggers::Ignore. Casts skip layer 2 "Ignore Raycast" by default;
// the overlap takes every layer by default. Raycast and Linecast are kept in the physics
// system's cast log (PhysicsSystem::casts()) for debug drawing.
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/layer_mask.h"

namespace ih {

class Collider;
class Entity;
class Rigidbody;
class World;

enum class QueryTriggers : uint8_t { Collide, Ignore };

struct RaycastHit {
    Collider* collider = nullptr;
    Entity* entity = nullptr;        // the collider's entity
    Rigidbody* rigidbody = nullptr;  // the body it belongs to, or null
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

// The nearest hit along the ray within maxDistance (INFINITY: unlimited). A ray starting
// inside a collider does not hit that collider.
std::optional<RaycastHit> Raycast(World& w, const Vec3& origin, const Vec3& direction,
                                  float maxDistance = INFINITY,
                                  uint32_t layerMask = LayerMask::kDefault,
                                  QueryTriggers triggers = QueryTriggers::Collide);
// The nearest hit on the segment from..to.
std::optional<RaycastHit> Linecast(World& w, const Vec3& from, const Vec3& to,
                                   uint32_t layerMask = LayerMask::kDefault,
                                   QueryTriggers triggers = QueryTriggers::Collide);
// Every collider touching the sphere, in a fixed order (by world collider handle). The
// vector form clears `out` first and returns the count.
std::vector<Collider*> OverlapSphere(World& w, const Vec3& centre, float radius,
                                     uint32_t layerMask = LayerMask::kAll,
                                     QueryTriggers triggers = QueryTriggers::Collide);
int OverlapSphere(World& w, const Vec3& centre, float radius, std::vector<Collider*>& out,
                  uint32_t layerMask = LayerMask::kAll,
                  QueryTriggers triggers = QueryTriggers::Collide);

}  // namespace ih
