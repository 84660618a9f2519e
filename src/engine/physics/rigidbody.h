#pragma once
// A rigid body on an entity. Its colliders are those on its entity and on children without a
// body of their own. Dynamic bodies move their entity (world position and rotation) after each
// step; kinematic ones follow it (or MovePosition/MoveRotation). Moving a dynamic body's entity
// from game code teleports the body. Fields may be changed at any time; they apply before the
// next step (the setters apply them at once).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace ih {

class Collider;
class PhysicsSystem;

class Rigidbody : public Component {
    IH_OBJECT(Rigidbody, Component)
public:
    static void Describe(TypeBuilder<Rigidbody>& t) {
        t.Field("mass", &Rigidbody::mass)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("isKinematic", &Rigidbody::isKinematic)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Op("WakeUp", &Rigidbody::WakeUp);
    }
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    // Velocity lost per second: a factor exp(-drag) per second of free flight.
    float drag = 0.0f;
    float angularDrag = 0.05f;

    void SetMass(float m);
    void SetUseGravity(bool on);
    void SetKinematic(bool on);

    // Zero while the body is out of the world. A kinematic body's velocity comes from its moves.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vec3& v);

    // Dynamic bodies only; ignored while out of the world. Non-finite input is logged and ignored.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // strength·(1 - d/radius) away from (centre - upwardsModifier·up); nothing beyond radius.
    void AddExplosionForce(float strength, const Vec3& centre, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // Kinematic: moves there over the next step (pushing what it meets) and the entity follows
    // after it. Dynamic: a teleport at the next step.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    bool IsSleeping() const;
    void WakeUp();

    BodyId id() const { return id_; }  // null while out of the physics world

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    friend class Collider;
    BodyId Live() const;  // the body, created now if it was waiting

    PhysicsSystem* system_ = nullptr;
    int index_ = -1;
    bool pending_ = false;
    BodyId id_;
    std::vector<Collider*> colliders_;  // created on this body
    uint32_t version_ = 0;              // entity transform version after the last sync
    // What the world has, to tell field changes.
    float appliedMass_ = 1.0f, appliedDrag_ = 0.0f, appliedAngularDrag_ = 0.05f;
    bool appliedGravity_ = true, appliedKinematic_ = false;
    float rejectedMass_ = 1.0f, rejectedDrag_ = 0.0f, rejectedAngularDrag_ = 0.05f;  // logged once
    bool movePending_ = false;
    Pose move_;
    Vec3 preStepVelocity_{0.0f};
};

}  // namespace ih
