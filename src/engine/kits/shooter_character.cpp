/*
 * Drives the character from one physics step to the next and turns damage, jumps, sprints and
 * attacks into the state that step reads. OnStart caches the body, axis names and animator names,
 * so later changes to those strings have no effect on the step. OnPhysicsStep runs down the
 * attack, clips the stick's move with Walls, settles the height with GroundBelow, moves the body
 * or entity, and ends in Animate. Jump only sets speed and flags; the next step does the moving.
 */
#include "engine/kits/shooter_character.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/joystick_axes.h"
#include "engine/kits/shooter_aim.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace ih {

namespace {
constexpr float kStepDown = 0.3f;  // a walking character keeps to ground this far below it

// Lands exactly on `to` once it is within maxStep, so the turn does not swing past it. From 0
// towards 90 with a step of 14.4 the result is 14.4.
float MoveTowardsAngle(float from, float to, float maxStep) {
    const float d = DeltaAngle(from, to);
    if (std::abs(d) <= maxStep) return to;
    return from + (d > 0 ? maxStep : -maxStep);
}

// The result has length 1 or is zero when v is nearly vertical. Callers tell the two apart by
// testing the squared length against 0.5.
Vec3 Flat(Vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec3(0);
}
}  // namespace

void ShooterCharacter::Describe(TypeBuilder<ShooterCharacter>& t) {
    using S = ShooterCharacter;
    t.Field("maxHealth", &S::maxHealth)
        .Field("currentHealth", &S::currentHealth)
        .Field("walkSpeed", &S::walkSpeed)
        .Field("sprintSpeed", &S::sprintSpeed)
        .Field("turnSpeed", &S::turnSpeed)
        .Field("jumpSpeed", &S::jumpSpeed)
        .Field("gravity", &S::gravity)
        .Field("radius", &S::radius)
        .Field("height", &S::height)
        .Field("camera", &S::camera)
        .Field("listener", &S::listener)
        .Field("meleeHitBoxes", &S::meleeHitBoxes)
        .Field("weakAttackTime", &S::weakAttackTime)
        .Field("strongAttackTime", &S::strongAttackTime)
        .Field("horizontalAxis", &S::horizontalAxis)
        .Field("verticalAxis", &S::verticalAxis)
        .Field("animator", &S::animator)
        .Field("speedParameter", &S::speedParameter)
        .Field("groundedParameter", &S::groundedParameter)
        .Field("deadParameter", &S::deadParameter)
        .Field("jumpTrigger", &S::jumpTrigger)
        .Field("weakAttackTrigger", &S::weakAttackTrigger)
        .Field("strongAttackTrigger", &S::strongAttackTrigger)
        .Op("Jump", &S::Jump)
        .Op("SetSprint", &S::SetSprint)
        .Op("StartSprint", &S::StartSprint)
        .Op("StopSprint", &S::StopSprint)
        .Op("WeakAttack", &S::WeakAttack)
        .Op("StrongAttack", &S::StrongAttack)
        .Op("PowerUp", &S::PowerUp);
}

void ShooterCharacter::OnCreate() {
    currentHealth = maxHealth;
    current = this;
}

void ShooterCharacter::OnEnable() {
    current = this;
}

void ShooterCharacter::OnStart() {
    groundPlane_ = entity()->position().y;
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        if (!rb->isKinematic) rb->SetKinematic(true);
        bodyRef_ = rb;
    }
    if (!listener) {
        for (auto& c : entity()->components())
            if (c.get() != this && c->IsAlive() && dynamic_cast<ShooterListener*>(c.get())) {
                listener = c.get();
                break;
            }
    }
    hName_ = Name::Of(horizontalAxis);
    vName_ = Name::Of(verticalAxis);
    // An empty parameter keeps the default Name, and the id tests in Animate and TakeDamage then
    // skip it.
    speedName_ = speedParameter.empty() ? Name{} : Name::Of(speedParameter);
    groundedName_ = groundedParameter.empty() ? Name{} : Name::Of(groundedParameter);
    deadName_ = deadParameter.empty() ? Name{} : Name::Of(deadParameter);
    // Called directly because EndAttack returns early when no attack is running, which would leave
    // boxes that start switched on as they are.
    SetHitBoxes(false);
}

void ShooterCharacter::OnDisable() {
    // The attack timer runs down in OnPhysicsStep, so the attack is ended here without waiting for
    // another step.
    EndAttack();
    sprinting_ = false;
    velocity_ = Vec3(0);
}

ShooterListener* ShooterCharacter::Listener() const {
    return dynamic_cast<ShooterListener*>(listener.get());
}

void ShooterCharacter::TakeDamage(const DamageRecord& damage) {
    if (isDead()) return;
    if (damage.damageValue < 0) {
        log::Warning("{}: negative damage {} ignored", entity()->Path(), damage.damageValue);
        return;
    }
    lastDamage_ = damage;
    currentHealth = std::max(0.0f, currentHealth - float(damage.damageValue));
    // The health is already lowered, so this branch runs once per death. SetSprint still works
    // here because it refuses the dead only when switching on. Upward speed is cut, while a fall
    // carries on to the ground.
    if (isDead()) {
        SetSprint(false);
        EndAttack();
        velocity_ = Vec3(0);
        verticalSpeed_ = std::min(verticalSpeed_, 0.0f);
        if (Animator* a = animator.get(); a && deadName_.id) a->SetBool(deadName_, true);
        onDead.Invoke();
    }
    // Passes the record's full value, not the health lost: a hit of 25 on 10 health reports 25. A
    // killing hit gets here after onDead.
    onHitApplied.Invoke(float(damage.damageValue));
}

bool ShooterCharacter::Jump() {
    if (isDead() || !grounded_ || !IsActiveAndEnabled()) return false;
    verticalSpeed_ = jumpSpeed;
    // Cleared at once so that a second call before the next step is refused, and so that the step
    // does not snap the character back down. The step also sees no change of state at take-off,
    // which is why OnAirborne is reported from here.
    grounded_ = false;
    const Vec3 p = entity()->position();
    if (Animator* a = animator.get(); a && !jumpTrigger.empty()) a->SetTrigger(jumpTrigger);
    if (ShooterListener* l = Listener()) {
        l->OnJumpStart(p);
        l->OnAirborne(p, true);
    }
    return true;
}

void ShooterCharacter::SetSprint(bool on) {
    if (on && isDead()) return;
    if (on == sprinting_) return;
    sprinting_ = on;
    if (ShooterListener* l = Listener()) l->OnSprint(entity()->position(), on);
}

void ShooterCharacter::PowerUp() {
    if (isDead()) return;
    if (ShooterListener* l = Listener()) l->OnPowerUp(entity()->position());
}

bool ShooterCharacter::Attack(MeleeKind kind) {
    if (isDead() || isAttacking() || !IsActiveAndEnabled()) return false;
    attackKind_ = kind;
    // Kept above zero even when the attack time is 0, because attackLeft_ > 0 is what lets the
    // step or EndAttack switch the hit boxes off again.
    attackLeft_ = std::max(kind == MeleeKind::Weak ? weakAttackTime : strongAttackTime, 1e-3f);
    SetHitBoxes(true);
    const std::string& trig = kind == MeleeKind::Weak ? weakAttackTrigger : strongAttackTrigger;
    if (Animator* a = animator.get(); a && !trig.empty()) a->SetTrigger(trig);
    if (ShooterListener* l = Listener()) l->OnMeleeAttack(kind);
    return true;
}

void ShooterCharacter::EndAttack() {
    if (attackLeft_ <= 0) return;
    attackLeft_ = 0;
    SetHitBoxes(false);
}

void ShooterCharacter::SetHitBoxes(bool on) {
    for (auto& h : meleeHitBoxes)
        if (MeleeHitBox* b = h.get()) b->SetActive(on);
}

float ShooterCharacter::GroundBelow(const Vec3& feet, float probe, bool& found) const {
    found = false;
    if (!PhysicsSystem::Of(world())) {
        found = true;
        return groundPlane_;
    }
    const float half = height * 0.5f;
    const Vec3 from = feet + Vec3(0, half, 0);
    auto hit = LinecastIgnoring(world(), from, from - Vec3(0, half + probe, 0), RootOf(entity()));
    if (!hit) return 0;
    found = true;
    return hit->point.y;
}

Vec3 ShooterCharacter::Walls(const Vec3& feet, Vec3 move) const {
    if (!PhysicsSystem::Of(world())) return move;
    const Entity* self = RootOf(entity());
    const Vec3 centre = feet + Vec3(0, height * 0.5f, 0);
    // Two tries: into the wall, then along it.
    for (int i = 0; i < 2; ++i) {
        const float len = glm::length(move);
        if (len < 1e-6f) return Vec3(0);
        const Vec3 dir = move / len;
        auto hit = LinecastIgnoring(world(), centre, centre + dir * (len + radius), self);
        if (!hit) return move;
        const Vec3 n = Flat(hit->normal);
        const float into = glm::dot(move, n);
        if (glm::dot(n, n) < 0.5f || into >= 0) {
            // A floor or ceiling normal, or moving away: keep short of it.
            return dir * std::max(0.0f, hit->distance - radius);
        }
        // Takes out the part of the move that goes into the wall. A move of (0.06, 0, 0.08)
        // against normal (-1, 0, 0) has into = -0.06 and becomes (0, 0, 0.08), which the second
        // try casts again.
        move -= n * into;
    }
    // The slide met a wall as well, as in a corner, so there is no move this step.
    return Vec3(0);
}

void ShooterCharacter::OnPhysicsStep() {
    const float dt = world().time().deltaTime;
    // Also turns away NaN, and protects the division by dt below.
    if (!(dt > 0)) return;
    Entity* e = entity();
    const Vec3 pos = e->position();
    const Vec3 euler = e->eulerAngles();
    float yaw = euler.y;

    if (attackLeft_ > 0) {
        attackLeft_ -= dt;
        if (attackLeft_ <= 0) {
            attackLeft_ = 0;
            SetHitBoxes(false);
        }
    }

    Vec3 wish(0);
    if (!isDead()) {
        Vec2 in{joystick::Axis(world(), hName_), joystick::Axis(world(), vName_)};
        // Full diagonal tilt is no faster than straight, while a partial tilt keeps its smaller
        // length and walks slower.
        if (glm::length(in) > 1) in = glm::normalize(in);
        Vec3 fwd = kForward, right = kRight;
        if (const Entity* cam = camera.get()) {
            fwd = Flat(cam->forward());
            if (glm::dot(fwd, fwd) < 0.5f) fwd = Flat(cam->up());  // looking straight down
            right = Vec3(fwd.z, 0, -fwd.x);
        }
        wish = right * in.x + fwd * in.y;
    }
    const float wishLen = glm::length(wish);
    // Without stick input atan2(0, 0) would give 0 and turn an idle character to face +Z, so the
    // yaw is left alone.
    if (wishLen > 1e-3f)
        yaw = MoveTowardsAngle(yaw, glm::degrees(std::atan2(wish.x, wish.z)), turnSpeed * dt);
    Vec3 move = wish * (sprinting_ ? sprintSpeed : walkSpeed) * dt;
    move = Walls(pos, move);

    // Vertical: fall, then stand on what is below the new place.
    verticalSpeed_ -= gravity * dt;
    float y = pos.y + verticalSpeed_ * dt;
    Vec3 next = pos + move;
    const float snap = grounded_ ? kStepDown : 0.0f;
    bool found = false;
    // The probe reaches at least as far as this step's fall, so a fast fall still finds the ground
    // it would pass. Falling at 20 m/s with dt 0.02 gives 0.4 + 0.05; walking on the level
    // normally gives 0.3 + 0.05.
    const float ground = GroundBelow(next, std::max(snap, -verticalSpeed_ * dt) + 0.05f, found);
    bool nowGrounded = false;
    // A rising jump is never pulled down. A grounded character follows steps up to kStepDown below
    // it, whereas one in the air lands only once y reaches the ground.
    if (found && verticalSpeed_ <= 0 && y <= ground + snap) {
        y = ground;
        verticalSpeed_ = 0;
        nowGrounded = true;
    }
    next.y = y;
    velocity_ = (next - pos) / dt;

    const Quat rot = EulerToQuat({euler.x, yaw, euler.z});
    if (Rigidbody* rb = bodyRef_.get(); rb && rb->IsActiveAndEnabled()) {
        rb->MovePosition(next);
        rb->MoveRotation(rot);
    } else {
        e->SetPositionAndRotation(next, rot);
    }

    // Landing reports OnAirborne(false) before OnLanding; walking off a ledge reports only
    // OnAirborne(true).
    if (nowGrounded != grounded_) {
        grounded_ = nowGrounded;
        if (ShooterListener* l = Listener()) {
            l->OnAirborne(next, !grounded_);
            if (grounded_) l->OnLanding(next);
        }
    }
    Animate();
}

void ShooterCharacter::Animate() {
    Animator* a = animator.get();
    if (!a) return;
    if (speedName_.id) a->SetFloat(speedName_, glm::length(Vec3(velocity_.x, 0, velocity_.z)));
    if (groundedName_.id) a->SetBool(groundedName_, grounded_);
    if (deadName_.id) a->SetBool(deadName_, isDead());
}

}  // namespace ih
