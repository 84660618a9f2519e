/*
 * Forwards a body component's calls to the physics world through the system it entered when
 * enabled. Live() supplies the handle for nearly all of them and first flushes the system if the
 * body is still waiting to be created. Property setters store the field and then have the system
 * apply it, while moves are only gathered here into one pending pose. Without a live body, forces
 * and velocity writes are dropped and reads give zero or false.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"

namespace ih {

// id_ is read after Flush so that a body created by it is returned. The result can still be null;
// when it is not, system_ is set and callers may use it.
BodyId Rigidbody::Live() const {
    if (!system_) return {};
    if (pending_) system_->Flush();
    return id_;
}

void Rigidbody::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Of(world())) s->Enter(this);
}

void Rigidbody::OnDisable() {
    if (system_) system_->Leave(this);
}

// The field is stored even without a live body, so the value is not lost while the component is
// disabled.
void Rigidbody::SetMass(float m) {
    mass = m;
    if (!Live().IsNull()) system_->ApplyFields(*this);
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    if (!Live().IsNull()) system_->ApplyFields(*this);
}

void Rigidbody::SetKinematic(bool on) {
    isKinematic = on;
    if (!Live().IsNull()) system_->ApplyFields(*this);
}

Vec3 Rigidbody::velocity() const {
    const BodyId id = Live();
    return id.IsNull() ? Vec3(0.0f) : system_->physics().Velocity(id);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (const BodyId id = Live(); !id.IsNull()) system_->physics().SetVelocity(id, v);
}

Vec3 Rigidbody::angularVelocity() const {
    const BodyId id = Live();
    return id.IsNull() ? Vec3(0.0f) : system_->physics().AngularVelocity(id);
}

void Rigidbody::SetAngularVelocity(const Vec3& v) {
    if (const BodyId id = Live(); !id.IsNull()) system_->physics().SetAngularVelocity(id, v);
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    if (const BodyId id = Live(); !id.IsNull()) system_->physics().AddForce(id, f, mode);
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
    if (const BodyId id = Live(); !id.IsNull()) system_->physics().AddRelativeForce(id, f, mode);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    if (const BodyId id = Live(); !id.IsNull()) system_->physics().AddTorque(id, t, mode);
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
    if (const BodyId id = Live(); !id.IsNull()) system_->physics().AddRelativeTorque(id, t, mode);
}

void Rigidbody::AddExplosionForce(float strength, const Vec3& centre, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (const BodyId id = Live(); !id.IsNull())
        system_->physics().AddExplosionForce(id, strength, centre, radius, upwardsModifier, mode);
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!IsFinite(p)) {
        log::Error("{}: MovePosition ignored a non-finite position", DescribeObject(this));
        return;
    }
    // The first move fills the other half of the pose from the entity; later ones keep what is
    // pending. MovePosition followed by MoveRotation therefore yields both targets, not the new
    // rotation at the old position.
    if (!movePending_) move_.rotation = entity()->rotation();
    move_.position = p;
    movePending_ = true;
}

void Rigidbody::MoveRotation(const Quat& q) {
    // A quaternion shorter than about 1e-4 (squared length 1e-8) has no reliable direction to
    // normalize.
    if (!IsFinite(q) || glm::dot(q, q) < 1e-8f) {
        log::Error("{}: MoveRotation ignored a bad rotation", DescribeObject(this));
        return;
    }
    if (!movePending_) move_.position = entity()->position();
    move_.rotation = glm::normalize(q);
    movePending_ = true;
}

bool Rigidbody::IsSleeping() const {
    const BodyId id = Live();
    return !id.IsNull() && system_->physics().IsSleeping(id);
}

void Rigidbody::WakeUp() {
    if (const BodyId id = Live(); !id.IsNull()) system_->physics().WakeUp(id);
}

}  // namespace ih
