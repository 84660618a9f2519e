// Bodies: creation, kind, mass, pose, velocities and forces.
#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"

namespace ih {

using phys::Sane;
using phys::ToBt;
using phys::ToGlm;

namespace {
// Inertia for the body's current solids. Without any, Bullet would have no shape to derive it
// from, so a solid ball is assumed: 2/5 * 0.5² = 0.1 per unit of mass on each axis. This keeps a
// body without solids able to turn under torque.
btVector3 LocalInertia(const BodySlot& b) {
    if (b.solids.empty()) return btVector3(1, 1, 1) * (0.1f * b.mass);  // a 0.5 m ball
    btVector3 inertia(0, 0, 0);
    b.rb->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
    return inertia;
}

bool SaneDamping(float d) {
    return Sane(d) && d >= 0.0f && d <= 1.0f;
}
}  // namespace

// Applies everything that depends on the kinematic flag, the mass and the solids, then puts the
// body into the world. The body must be out of the world when this is called, since its group and
// mask are given to Bullet on insertion.
void PhysicsWorldImpl::AddBody(BodySlot& b) {
    btRigidBody& rb = *b.rb;
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass is Bullet's form of infinite mass: forces and contacts do not move the body.
        // The real mass stays in the slot for a later switch to dynamic.
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        rb.setCollisionFlags(flags);
        rb.setMassProps(b.mass, LocalInertia(b));
    }
    rb.updateInertiaTensor();
    // This must precede addRigidBody, which gives world gravity to a dynamic body unless the flag
    // is set.
    rb.setFlags(b.useGravity ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                             : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    // A body without solids gets an empty mask, so it moves but collides with nothing.
    world.addRigidBody(&rb, group, b.solids.empty() ? 0 : MaskOf(group));
    // Set explicitly in every case, so a body that was switched or re-added does not keep an
    // earlier gravity.
    rb.setGravity(b.useGravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
    // Forced, because Bullet's ordinary setter does not leave DISABLE_DEACTIVATION, and a body
    // that becomes dynamic again must be able to sleep.
    if (b.kinematic || !b.allowSleep)
        rb.forceActivationState(DISABLE_DEACTIVATION);
    else
        rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0.0f);
}

void PhysicsWorldImpl::RemoveBody(BodySlot& b) {
    // The broadphase handle exists only while the body is in the world, so a body that is already
    // out is left alone.
    if (b.rb->getBroadphaseHandle()) world.removeRigidBody(b.rb.get());
}

// Brings the body's trigger colliders to its new pose at once, for moves made outside the
// simulation step.
void PhysicsWorldImpl::SyncBodyTriggers(const BodySlot& b) {
    for (uint32_t slot : b.colliders)
        if (colliders[slot].trigger) SyncTrigger(colliders[slot]);
}

// All checks come before a slot is taken, so a rejected definition leaves the world unchanged and
// returns an invalid id.
BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    if (!Sane(def.pose) || !Sane(def.velocity) || !Sane(def.angularVelocity)) {
        log::Error("physics: CreateBody rejected: non-finite pose or velocity");
        return {};
    }
    if (!(def.mass > 0.0f) || !Sane(def.mass)) {
        log::Error("physics: CreateBody rejected: mass {} must be > 0", def.mass);
        return {};
    }
    if (!SaneDamping(def.linearDamping) || !SaneDamping(def.angularDamping)) {
        log::Error("physics: CreateBody rejected: damping must be in 0..1");
        return {};
    }
    PhysicsWorldImpl& w = *impl_;
    uint32_t slot;
    // A reused slot keeps the generation that DestroyBody raised, so ids of its former body do not
    // match the new one.
    if (!w.freeBodies.empty()) {
        slot = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        slot = static_cast<uint32_t>(w.bodies.size());
        w.bodies.emplace_back();
    }
    BodySlot& b = w.bodies[slot];
    b.alive = true;
    b.kinematic = def.type == BodyType::Kinematic;
    b.useGravity = def.useGravity;
    b.allowSleep = def.allowSleep;
    b.mass = def.mass;
    b.colliders.clear();
    b.solids.clear();
    b.compound.reset();

    // Mass zero and the empty shape are only a start; AddBody sets the real mass and inertia.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &w.emptyShape);
    info.m_startWorldTransform = ToBt(def.pose);
    info.m_linearDamping = def.linearDamping;
    info.m_angularDamping = def.angularDamping;
    b.rb = std::make_unique<btRigidBody>(info);
    // Bodies get negative indices here and positive ones in the second field: slot 3 gives -4 and
    // 4. The offset of one keeps slot 0 apart from zero.
    b.rb->setUserIndex(-static_cast<int>(slot) - 1);
    b.rb->setUserIndex2(static_cast<int>(slot) + 1);
    w.AddBody(b);
    // Starting velocities are applied to dynamic bodies only; those in a kinematic definition are
    // checked but not used.
    if (!b.kinematic) {
        b.rb->setLinearVelocity(ToBt(def.velocity));
        b.rb->setAngularVelocity(ToBt(def.angularVelocity));
    }
    ++w.bodyCount;
    return w.BodyIdOf(slot);
}

void PhysicsWorld::DestroyBody(BodyId id) {
    PhysicsWorldImpl& w = *impl_;
    BodySlot* b = w.FindBody(id, "DestroyBody");
    if (!b) return;
    w.RemoveBody(*b);
    // Detaches the body from its compound before the colliders go, so it does not point at a shape
    // that is being taken apart.
    b->rb->setCollisionShape(&w.emptyShape);
    // The loop walks a copy, so it stays valid if destroying a collider edits the body's own list.
    // The slot is then looked up again before the rest is released.
    std::vector<uint32_t> owned = b->colliders;
    for (uint32_t slot : owned) w.DestroyColliderSlot(slot, false);
    b = &w.bodies[id.index];
    b->rb.reset();
    b->compound.reset();
    b->colliders.clear();
    b->solids.clear();
    b->alive = false;
    // Raising the generation makes existing ids stale. On wrapping round, 0 is passed over because
    // IsValid treats it as no body.
    if (++b->generation == 0) b->generation = 1;
    w.freeBodies.push_back(id.index);
    --w.bodyCount;
}

// Index and generation must both match: after slot 3 of generation 1 is destroyed and reused, its
// old id fails against generation 2. The owner test rejects ids from another world.
bool PhysicsWorld::IsValid(BodyId id) const {
    const auto& bodies = impl_->bodies;
    return id.generation != 0 && id.owner == impl_->owner && id.index < bodies.size() &&
           bodies[id.index].alive && bodies[id.index].generation == id.generation;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    PhysicsWorldImpl& w = *impl_;
    BodySlot* b = w.FindBody(id, "SetKinematic");
    if (!b || b->kinematic == kinematic) return;
    // Taken out and put back because the collision group and mask depend on the kind of body and
    // are set on insertion.
    w.RemoveBody(*b);
    b->kinematic = kinematic;
    btRigidBody& rb = *b->rb;
    if (kinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    rb.clearForces();
    // Bullet derives kinematic velocity from the distance between this transform and the current
    // one. Making them equal stops the switch itself from showing up as motion.
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    w.AddBody(*b);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const BodySlot* b = impl_->FindBody(id, "IsKinematic");
    return b && b->kinematic;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    PhysicsWorldImpl& w = *impl_;
    BodySlot* b = w.FindBody(id, "SetMass");
    if (!b) return;
    if (!(mass > 0.0f) || !Sane(mass)) {
        log::Error("physics: SetMass ignored: mass {} must be > 0", mass);
        return;
    }
    b->mass = mass;
    // A kinematic body only remembers the mass; AddBody applies it when the body turns dynamic.
    if (b->kinematic) return;
    b->rb->setMassProps(mass, LocalInertia(*b));
    b->rb->updateInertiaTensor();
    b->rb->activate(true);
}

float PhysicsWorld::Mass(BodyId id) const {
    const BodySlot* b = impl_->FindBody(id, "Mass");
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    PhysicsWorldImpl& w = *impl_;
    BodySlot* b = w.FindBody(id, "SetUseGravity");
    if (!b || b->useGravity == useGravity) return;
    b->useGravity = useGravity;
    btRigidBody& rb = *b->rb;
    rb.setFlags(useGravity ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                           : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // A kinematic body keeps just the setting, which AddBody reads when the kind changes.
    if (!b->kinematic) {
        rb.setGravity(useGravity ? w.world.getGravity() : btVector3(0, 0, 0));
        rb.activate(true);
    }
}

bool PhysicsWorld::UseGravity(BodyId id) const {
    const BodySlot* b = impl_->FindBody(id, "UseGravity");
    return b && b->useGravity;
}

void PhysicsWorld::SetDamping(BodyId id, float linearDamping, float angularDamping) {
    BodySlot* b = impl_->FindBody(id, "SetDamping");
    if (!b) return;
    if (!SaneDamping(linearDamping) || !SaneDamping(angularDamping)) {
        log::Error("physics: SetDamping ignored: damping must be in 0..1");
        return;
    }
    b->rb->setDamping(linearDamping, angularDamping);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodySlot* b = impl_->FindBody(id, "IsSleeping");
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    BodySlot* b = impl_->FindBody(id, "WakeUp");
    if (b && !b->kinematic) b->rb->activate(true);
}

// Teleports the body. A dynamic one keeps its velocity and is woken, while a kinematic one has its
// velocity cleared.
void PhysicsWorld::SetPose(BodyId id, const Pose& pose) {
    PhysicsWorldImpl& w = *impl_;
    BodySlot* b = w.FindBody(id, "SetPose");
    if (!b) return;
    if (!Sane(pose)) {
        log::Error("physics: SetPose ignored: non-finite pose");
        return;
    }
    btRigidBody& rb = *b->rb;
    btTransform t = ToBt(pose);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);  // a teleport: no velocity from it
    // The world-space inertia depends on the orientation, so it has to follow the new rotation.
    rb.updateInertiaTensor();
    if (b->kinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.activate(true);
    }
    // Refreshes the broadphase box now, so queries made before the next step find the body at its
    // new place.
    if (rb.getBroadphaseHandle()) w.world.updateSingleAabb(&rb);
    w.SyncBodyTriggers(*b);
}

Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodySlot* b = impl_->FindBody(id, "GetPose");
    return b ? phys::ToPose(b->rb->getWorldTransform()) : Pose{};
}

void PhysicsWorld::MoveKinematic(BodyId id, const Pose& pose) {
    PhysicsWorldImpl& w = *impl_;
    BodySlot* b = w.FindBody(id, "MoveKinematic");
    if (!b) return;
    if (!b->kinematic) {
        log::Warning("physics: MoveKinematic on a dynamic body, teleporting it");
        SetPose(id, pose);
        return;
    }
    if (!Sane(pose)) {
        log::Error("physics: MoveKinematic ignored: non-finite pose");
        return;
    }
    // The interpolation transform keeps the last step's pose; Bullet derives the velocity.
    // Kinematic bodies never sleep, so the step itself brings their boxes up to date.
    btRigidBody& rb = *b->rb;
    rb.setWorldTransform(ToBt(pose));
    w.SyncBodyTriggers(*b);
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 v) {
    BodySlot* b = impl_->FindBody(id, "SetVelocity");
    if (!b) return;
    if (!Sane(v)) {
        log::Error("physics: SetVelocity ignored: non-finite vector");
        return;
    }
    // Velocity on a kinematic body is ignored without a log line, as its motion comes from
    // MoveKinematic.
    if (b->kinematic) return;
    b->rb->setLinearVelocity(ToBt(v));
    b->rb->activate(true);
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    const BodySlot* b = impl_->FindBody(id, "Velocity");
    return b ? ToGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 v) {
    BodySlot* b = impl_->FindBody(id, "SetAngularVelocity");
    if (!b) return;
    if (!Sane(v)) {
        log::Error("physics: SetAngularVelocity ignored: non-finite vector");
        return;
    }
    if (b->kinematic) return;
    b->rb->setAngularVelocity(ToBt(v));
    b->rb->activate(true);
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const BodySlot* b = impl_->FindBody(id, "AngularVelocity");
    return b ? ToGlm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

namespace {
// Dynamic body for a force call, or null (stale, kinematic or bad vector).
btRigidBody* ForceTarget(PhysicsWorldImpl& w, BodyId id, glm::vec3 v, const char* op,
                         BodySlot** slot = nullptr) {
    // FindBody receives the name of the public call, so a report about the id can name the
    // operation the caller used.
    BodySlot* b = w.FindBody(id, op);
    if (!b) return nullptr;
    if (!Sane(v)) {
        log::Error("physics: {} ignored: non-finite vector", op);
        return nullptr;
    }
    if (b->kinematic) return nullptr;
    if (slot) *slot = b;
    return b->rb.get();
}

// Forces collect until the simulation step, while impulses and velocity changes alter the velocity
// at once. Acceleration is multiplied by the mass to cancel the division in the solver: 3 on a
// mass of 4 applies a force of 12.
void ApplyForce(btRigidBody& rb, float mass, const btVector3& f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            rb.applyCentralForce(f * mass);
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() + f);
            break;
    }
    rb.activate(true);
}

void ApplyTorque(btRigidBody& rb, const btVector3& t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // Torque that gives this angular acceleration: I_world · α.
            const btVector3& inv = rb.getInvInertiaDiagLocal();
            // Bullet stores inverse inertia, so 0.5 becomes 2. A zero means the body cannot turn
            // about that axis, and it stays zero rather than dividing by it.
            btVector3 inertia(inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0,
                              inv.z() != 0 ? 1 / inv.z() : 0);
            const btMatrix3x3& r = rb.getWorldTransform().getBasis();
            // Turns the vector into the body's frame, scales it by the inertia on each local axis
            // and turns it back, so the result is right for a rotated body too.
            rb.applyTorque(r.scaled(inertia) * (r.transpose() * t));
            break;
        }
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t);
            break;
    }
    rb.activate(true);
}
}  // namespace

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
    BodySlot* b = nullptr;
    if (btRigidBody* rb = ForceTarget(*impl_, id, force, "AddForce", &b))
        ApplyForce(*rb, b->mass, ToBt(force), mode);
}

// Only the rotation of the body is applied, so the force turns with it and still acts at the
// centre of mass.
void PhysicsWorld::AddRelativeForce(BodyId id, glm::vec3 force, ForceMode mode) {
    BodySlot* b = nullptr;
    if (btRigidBody* rb = ForceTarget(*impl_, id, force, "AddRelativeForce", &b))
        ApplyForce(*rb, b->mass, rb->getWorldTransform().getBasis() * ToBt(force), mode);
}

void PhysicsWorld::AddTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    if (btRigidBody* rb = ForceTarget(*impl_, id, torque, "AddTorque"))
        ApplyTorque(*rb, ToBt(torque), mode);
}

void PhysicsWorld::AddRelativeTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    if (btRigidBody* rb = ForceTarget(*impl_, id, torque, "AddRelativeTorque"))
        ApplyTorque(*rb, rb->getWorldTransform().getBasis() * ToBt(torque), mode);
}

// Pushes away from the centre with a strength that falls linearly to zero at the radius. With
// strength 100, radius 6, a modifier of 4 and a body 3 units along X, the factor is 1 - 3/6 = 0.5,
// the direction is (0.6, 0.8, 0) and the force is (30, 40, 0).
void PhysicsWorld::AddExplosionForce(BodyId id, float strength, glm::vec3 centre, float radius,
                                     float upwardsModifier, ForceMode mode) {
    if (!Sane(strength) || !Sane(radius) || !(radius > 0.0f) || !Sane(upwardsModifier)) {
        log::Error("physics: AddExplosionForce ignored: bad strength, radius or modifier");
        return;
    }
    BodySlot* b = nullptr;
    btRigidBody* rb = ForceTarget(*impl_, id, centre, "AddExplosionForce", &b);
    if (!rb) return;
    btVector3 pos = rb->getCenterOfMassPosition();
    btVector3 c = ToBt(centre);
    float d = (pos - c).length();
    // At exactly the radius the push is zero, but the body is still woken.
    if (d > radius) return;
    // Lowering the centre tilts the push upwards. The distance above uses the real centre, so the
    // modifier changes the direction and not the falloff.
    btVector3 dir = pos - (c - btVector3(0, upwardsModifier, 0));
    float len = dir.length();
    // A body right on the lowered centre has no direction of its own and goes straight up, which
    // also avoids a division by zero.
    dir = len > 1e-6f ? dir / len : btVector3(0, 1, 0);
    ApplyForce(*rb, b->mass, dir * (strength * (1.0f - d / radius)), mode);
}

}  // namespace ih
