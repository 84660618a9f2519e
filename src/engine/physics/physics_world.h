#pragma once
// The physics world: rigid bodies and colliders by handle, one fixed step at a time, contact and
// trigger events, and casts. Knows nothing of entities; the core maps handles to them.
//
// Static colliders have no body (CreateCollider with kStaticBody). A body's solid colliders make
// up its shape (centre of mass = body origin); its trigger colliders follow it but never push.
// Contacts: between two solid colliders when at least one is on a dynamic body. Triggers: a
// trigger collider overlapping any collider when at least one of the two has a body. Disabling or
// destroying a collider ends its pairs: the end/exit events come out of the next Step.
// Bad input (non-finite or huge numbers, sizes <= 0, stale handles) is logged and ignored.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/physics_types.h"

namespace ih {

struct PhysicsWorldImpl;

class PhysicsWorld {
public:
    explicit PhysicsWorld(glm::vec3 gravity = glm::vec3(0.0f, -9.81f, 0.0f));
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(glm::vec3 gravity);
    glm::vec3 Gravity() const;

    // Layers: 0 "Default" and 2 "Ignore Raycast" are named from the start.
    bool SetLayerName(int layer, std::string_view name);
    const std::string& LayerName(int layer) const;   // "" for an unnamed or bad layer
    int LayerFromName(std::string_view name) const;  // -1 when no layer has that name

    // Bodies. DestroyBody destroys its colliders too.
    BodyId CreateBody(const BodyDef& def);
    void DestroyBody(BodyId body);
    bool IsValid(BodyId body) const;
    int bodyCount() const;

    void SetKinematic(BodyId body, bool kinematic);
    bool IsKinematic(BodyId body) const;
    void SetMass(BodyId body, float mass);
    float Mass(BodyId body) const;
    void SetUseGravity(BodyId body, bool useGravity);
    bool UseGravity(BodyId body) const;
    // Fractions of velocity lost per second, in 0..1 (as BodyDef's damping).
    void SetDamping(BodyId body, float linearDamping, float angularDamping);
    bool IsSleeping(BodyId body) const;
    void WakeUp(BodyId body);

    // SetPose teleports (a kinematic body gets no velocity from it). MoveKinematic moves a
    // kinematic body to the pose over the next step, so it pushes what it meets.
    void SetPose(BodyId body, const Pose& pose);
    Pose GetPose(BodyId body) const;
    void MoveKinematic(BodyId body, const Pose& pose);

    // Velocities of a kinematic body come from its moves; setting them does nothing.
    void SetVelocity(BodyId body, glm::vec3 velocity);
    glm::vec3 Velocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, glm::vec3 angularVelocity);
    glm::vec3 AngularVelocity(BodyId body) const;

    // Forces act on dynamic bodies only (kinematic bodies ignore them) and wake the body.
    void AddForce(BodyId body, glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(BodyId body, glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId body, glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(BodyId body, glm::vec3 torque, ForceMode mode = ForceMode::Force);
    // Along the direction from (centre - upwardsModifier·Y) to the body origin, with magnitude
    // strength·(1 - d/radius) where d is the distance from centre to the body origin; nothing
    // when d > radius. Applied at the centre of mass (no torque).
    void AddExplosionForce(BodyId body, float strength, glm::vec3 centre, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // Colliders. body = kStaticBody for a static collider.
    ColliderId CreateCollider(BodyId body, const ColliderDef& def);
    void DestroyCollider(ColliderId collider);
    bool IsValid(ColliderId collider) const;
    int colliderCount() const;

    void SetColliderEnabled(ColliderId collider, bool enabled);
    bool IsColliderEnabled(ColliderId collider) const;
    BodyId ColliderBody(ColliderId collider) const;  // kStaticBody for a static collider
    ShapeType ColliderShape(ColliderId collider) const;
    bool IsTrigger(ColliderId collider) const;
    void SetColliderLayer(ColliderId collider, int layer);
    int ColliderLayer(ColliderId collider) const;
    void SetColliderUserData(ColliderId collider, uint64_t userData);
    uint64_t ColliderUserData(ColliderId collider) const;

    // Static colliders only: moves the collider's frame. GetPose answers the world pose of the
    // collider's frame for any collider.
    void SetPose(ColliderId collider, const Pose& pose);
    Pose GetPose(ColliderId collider) const;
    Bounds ColliderBounds(ColliderId collider) const;  // world AABB of the shape

    // Exactly one step of dt seconds (no substeps, no interpolation). Events() then holds the
    // begins and ends of that step, sorted by (kind, a, b); valid until the next Step.
    void Step(float dt);
    const std::vector<PhysicsEvent>& Events() const;

    // Casts. The nearest hit; a ray starting inside a collider does not hit that collider.
    std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                  float maxDistance = INFINITY, QueryFilter filter = {}) const;
    std::optional<RayHit> Linecast(glm::vec3 from, glm::vec3 to, QueryFilter filter = {}) const;
    // Every collider whose volume touches the sphere, in no set order; out is cleared first.
    int OverlapSphere(glm::vec3 centre, float radius, std::vector<ColliderId>& out,
                      QueryFilter filter = {}) const;

private:
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace ih
