/*
 * Gives foot soldiers their shared life cycle, movement and shooting, while the decision when to
 * use them lies with the callers. Init and SetUpAi look up the components and fill in health and
 * agent settings, so they come before the actions that use these. Attack starts a routine that
 * casts lines at the target and passes a counted hit on to HurtTarget, with shot keeping a second
 * cycle from starting. Hit only lowers the health; Dead has to be called afterwards to notice that
 * it is used up. The switch-off that follows sets hadLife_, which lets OnEnable tell a reused
 * soldier from a new one.
 */
#include "enemies/enemy.h"

#include <cmath>
#include <typeinfo>

#include "enemies/enemy_common.h"
#include "engine/core/copy_pool.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/shooter_character.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/trace.h"
#include "enemies/pool_man.h"
#include "enemies/bullet_scripts.h"

namespace ironhawk {

void Enemy::Describe(ih::TypeBuilder<Enemy>& t) {
    t.Field("totalHealth", &Enemy::totalHealth)
        .Field("attackDistance", &Enemy::attackDistance)
        .Field("detectDistance", &Enemy::detectDistance)
        .Field("damage", &Enemy::damage)
        .Field("tagToDetect", &Enemy::tagToDetect)
        .Field("agentStopDist", &Enemy::agentStopDist)
        .Field("speed", &Enemy::speed)
        .Field("acceleration", &Enemy::acceleration)
        .Field("fireRate", &Enemy::fireRate)
        .Field("target", &Enemy::target)
        .Field("animType", &Enemy::animType)
        .Field("shootType", &Enemy::shootType)
        .Field("bullet", &Enemy::bullet)
        .Field("OnDead", &Enemy::OnDead)
        .Field("OnHit", &Enemy::OnHit)
        .Field("bulletSpwnPoint", &Enemy::bulletSpwnPoint)
        .Field("muzzleFlash", &Enemy::muzzleFlash)
        .Field("head", &Enemy::head)
        .Field("txtMesh", &Enemy::txtMesh)
        .Field("canvas", &Enemy::canvas)
        .Field("health", &Enemy::health)
        .Field("showHealth", &Enemy::showHealth)
        .Field("lookAt", &Enemy::lookAt)
        .Field("lookAtTarget", &Enemy::lookAtTarget)
        .Field("hasWayPoint", &Enemy::hasWayPoint)
        .Field("wayPoints", &Enemy::wayPoints)
        .Field("currentWayPoint", &Enemy::currentWayPoint)
        .Field("enemyList", &Enemy::enemyList)
        .Op("Init", &Enemy::Init)
        .Op("SetUpAi", &Enemy::SetUpAi)
        .Op("Hit", &Enemy::Hit)
        .Op("Attack", &Enemy::Attack)
        .Op("MuzzleFlash", &Enemy::MuzzleFlash)
        .Op("SendDamage", &Enemy::SendDamage)
        .Op("Dead", &Enemy::Dead)
        .Op("LineCastTarget", &Enemy::LineCastTarget)
        .Op("RayCastTarget", &Enemy::RayCastTarget)
        .Op("BulletSpawn", &Enemy::BulletSpawn)
        .Op("Deactive", &Enemy::Deactive)
        .Op("CheckingTarget", &Enemy::CheckingTarget)
        .Op("AnimMecanim", &Enemy::AnimMecanim);
}

void Enemy::OnCreate() {
    // The exact type is compared, so an object of a subclass does not log this line.
    if (typeid(*this) == typeid(Enemy)) ih::log::Info("Here");
}

void Enemy::OnEnable() {
    // Both conditions are needed: a soldier switched off alive and on again keeps its remaining
    // health, and only one that had died gets a new life.
    if (hadLife_ && isDead) Revive();
    hadLife_ = false;
}

void Enemy::OnDisable() {
    ObjectManager::OnDisable();
    // The cycle's routine ends with the switch-off; one left marked running would never
    // let the soldier fire again.
    shot = false;
    // A switch-off before the start step does not count as a life, so the next switch-on leaves
    // the setup to that step.
    if (started_) hadLife_ = true;
}

void Enemy::Revive() {
    // A soldier switched off by something else within 3 s of its death still has this call
    // pending; left in place, it would switch the revived soldier off again.
    CancelInvoke("Deactive");
    isDead = false;
    shot = false;
    // Refills the health; with isDead cleared but health still at 0, the next call to Dead would
    // kill the soldier again.
    Init();
}

void Enemy::Init() {
    switch (animType) {
        case AnimationType::Humanoid:
            animMechanim = GetComponent<ih::Animator>();
            if (!animMechanim)
                ih::log::Error("{}: no animation state machine component", entity()->name());
            break;
        case AnimationType::Generic:
            ih::log::Warning("Please Define Animation Type");
            break;
        case AnimationType::Legacy:
            animLegacy = GetComponent<ih::LegacyAnimation>();
            if (!animLegacy) ih::log::Error("Animation Component not found");
            break;
    }
    audS = GetComponent<ih::AudioSource>();
    currentHealth = totalHealth;
    if (txtMesh) txtMesh->text = std::to_string(totalHealth) + " % ";
}

// Copies the soldier's own settings over those of the agent component. Without an agent the member
// stays as it was, and Move given a null agent simply returns.
void Enemy::SetUpAi() {
    ih::NavMeshAgent* a = GetComponent<ih::NavMeshAgent>();
    if (!a) {
        ih::log::Error("{}: navigation agent component not found", entity()->name());
        return;
    }
    agent = a;
    a->stoppingDistance = agentStopDist;
    a->speed = speed;
    a->acceleration = acceleration;
}

void Enemy::Hit() {
    // Each call costs one point whatever dealt the hit, so the default total of 100 lasts for 100
    // calls, and the health does not go below 0 here.
    if (currentHealth > 0) --currentHealth;
}

// Toward the point below the target at the soldier's own height: a flying form (the eagle
// hovering over the street) is followed on the ground under it, not searched for in the air.
void Enemy::Move(ih::NavMeshAgent* a, ih::Entity* to) {
    if (!a || !to) return;
    ih::Vec3 p = to->position();
    p.y = entity()->position().y;
    Move(a, p);
}

void Enemy::Move(ih::NavMeshAgent* a, const ih::Vec3& point) {
    // The exact world origin stands for "no point given" and is ignored, so a soldier cannot be
    // sent to precisely (0, 0, 0).
    if (!a || point == ih::Vec3(0.0f)) return;
    // Comes before the distance check, because a soldier halted by Stop and sent to the same place
    // again must resume on the path it already has.
    a->SetStopped(false);
    // The same point again keeps the path it has: no new search every frame.
    if (const auto d = a->destination(); d && glm::distance(*d, point) < 0.5f) return;
    // The distance is measured from the agent's stored destination and not from the target's last
    // position, so small steps add up: a target moving 0.2 per frame gives 0.2, 0.4 and then 0.6,
    // which starts a new search on the third frame.
    a->SetDestination(point);
}

void Enemy::Stop(ih::NavMeshAgent* a) {
    if (!a) {
        // Stop may be called every frame, so the warning is given once per soldier; Revive does
        // not reset it.
        if (!stopWarned_) ih::log::Warning("{}: Stop without a navigation agent", entity()->name());
        stopWarned_ = true;
        return;
    }
    if (!a->isStopped()) a->SetStopped(true);
}

void Enemy::Attack() {
    if (!target || shot) return;
    // Set before the routine starts, because StartShooting ends at once when it finds shot false.
    shot = true;
    StartRoutine(StartShooting(), "StartShooting");
}

void Enemy::MuzzleFlash(bool value) {
    for (auto& f : muzzleFlash)
        if (f) f->SetActive(value);
}

// One cycle lasts twice fireRate. With the default 0.5 the flashes are lit for 0.5 s and dark for
// 0.5 s, and the casts are made once at the beginning, which gives one volley per second at most.
ih::Routine Enemy::StartShooting() {
    if (!shot) co_return;
    MuzzleFlash(true);
    LineCastTarget();
    co_await ih::Wait(fireRate);
    MuzzleFlash(false);
    co_await ih::Wait(fireRate);
    shot = false;
}

// Casts aim at the height of the target's collider centre: a line to its feet would skim
// the ground.
void Enemy::LineCastTarget() {
    ih::Entity* t = target.get();
    if (!t) return;
    const ih::Vec3 aim = AimPoint(*t);
    for (size_t i = 0; i < bulletSpwnPoint.size(); ++i) {
        // Without a flash of the same index the shot leaves from the spawn point, unlit.
        ih::Entity* from = i < muzzleFlash.size() && muzzleFlash[i] ? muzzleFlash[i].get()
                                                                     : bulletSpwnPoint[i].get();
        if (!from) continue;
        const auto cast = ih::Linecast(world(), from->position(), aim);
        // Cleared on a miss, so that hit does not keep the object struck by an earlier cast.
        hit = cast ? *cast : ih::RaycastHit{};
        TraceShot(cast ? &hit : nullptr);
        // The tag decides whether a cast counts, so cover between the muzzle and the target stops
        // the shot. Damage goes to the target itself, while the tracer is given the object that
        // was struck.
        if (!cast || !hit.entity || !hit.entity->CompareTag("Player")) continue;
        HurtTarget(*t);
        BulletSpawn(hit.entity);
        if (audS) audS->Play();
        if (!target) return;  // the hit switched the target off
    }
}

// A form driven by the shooter kit takes the kit's damage record; any other form without an
// animation state machine takes "ApplyDamage".
void Enemy::HurtTarget(ih::Entity& t) {
    // Checked before the animator, since a form driven by the kit may have an animator too and
    // must still be hurt.
    const bool kit = t.GetComponent<ih::ShooterCharacter>() != nullptr;
    if (!kit && t.GetComponent<ih::Animator>()) return;
    ih::DamageRecord record;
    record.damageValue = damage;
    record.sender = entity();
    HurtPlayer(*entity(), t, record);
}

void Enemy::TraceShot(const ih::RaycastHit* h) {
    if (!ih::Trace::Of(world())) return;
    ih::TraceEvent(world(), "soldier.shot",
                   {{"by", entity()->Path()},
                    {"hit", h && h->entity ? ih::ojson(h->entity->Path()) : ih::ojson(nullptr)}});
}

// Casts from every spawn point along the soldier's own forward direction instead of toward the
// target, so the soldier has to be facing it. The shooting cycle does not use this path; it is
// reachable as a named operation.
void Enemy::RayCastTarget() {
    const ih::Vec3 forward = entity()->forward();
    for (auto& p : bulletSpwnPoint) {
        if (!p) continue;
        const auto cast = ih::Raycast(world(), p->position(), forward);
        hit = cast ? *cast : ih::RaycastHit{};
        if (cast && hit.collider && hit.entity &&
            hit.collider->entity()->CompareTag(ih::Name::Of(tagToDetect)))
            SendDamage(hit.entity);
    }
}

void Enemy::BulletSpawn(ih::Entity* pos) {
    if (!bullet) return;
    for (auto& f : muzzleFlash) {
        if (!f) continue;
        ih::Entity* copy = ih::CopyPool::Of(world()).Take(*bullet, f->position(), f->rotation());
        if (!copy) continue;
        // A copy without this script is still placed at the flash but is told nothing about the
        // object struck.
        if (auto* b = copy->GetComponent<CustomBulletScript>()) b->target = pos;
    }
}

void Enemy::SendDamage(ih::Entity* obj) {
    if (obj) world().SendMessage(obj, "TakeDamage", damage);
}

void Enemy::Dead() {
    // Can be called every frame: it does nothing while health remains, and isDead keeps the trace
    // line and the delayed switch-off to one per life.
    if (currentHealth > 0 || isDead) return;
    isDead = true;
    if (ih::Trace::Of(world())) ih::TraceEvent(world(), "soldier.dead", {{"by", entity()->Path()}});
    Invoke("Deactive", 3.0f);
}

void Enemy::LookAt(ih::Entity* to) {
    if (to) LookAt(to->position());
}

void Enemy::LookAt(const ih::Vec3& point) {
    const ih::Vec3 from = entity()->position();
    const ih::Vec3 d{point.x - from.x, 0.0f, point.z - from.z};
    // The limit applies to the squared distance, so points less than 0.0001 away on the ground
    // plane are ignored; they give no usable direction.
    if (d.x * d.x + d.z * d.z < 1e-8f) return;
    // With x as the first argument, the angle is 0 along +z and 90 degrees along +x. The height
    // difference was dropped above, so the soldier turns without tilting.
    entity()->SetRotation(ih::EulerToQuat({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f}));
}

// A soldier taken from the enemy pool goes back to it; any other is switched off.
void Enemy::Deactive() {
    // The pool is told before the switch-off below, which in turn runs OnDisable and marks the
    // soldier for revival.
    if (PoolMan* pm = GetComponent<PoolMan>()) pm->OnTurningOf(PoolObjectType::enemy);
    entity()->SetActive(false);
}

void Enemy::CheckingTarget() {
    if (!target) return;
    const ih::Vec3 to = target->position() - entity()->position();
    // The sign of the dot product tells the side: facing (0, 0, 1), an offset of (3, 0, -2) gives
    // -2, which is behind. Exactly 0, a target straight to the side, counts as in front.
    if (glm::dot(entity()->forward(), to) < 0) ih::log::Info("The other transform is behind me!");
    else ih::log::Info("Target is int front of me");
}

// Hit does not touch the text, so it shows the old value until this is called.
void Enemy::ShowHealthText() {
    if (txtMesh) txtMesh->text = std::to_string(currentHealth) + " % ";
}

}  // namespace ironhawk
