/*
 * Runs a pooled guard from two clocks: a repeating check that decides whether to fire, walk or
 * stand, and a per-frame pass that notes arrival at waypoints, limits how long a patrol guard
 * fires and turns the body. The two meet in a few flags: the check raises isShooting and
 * isWayTarget, the frame pass lowers them, and the next check acts on what it finds. Init fills in
 * the agent, animator, target and damage record that both rely on. Damage enters through
 * TakeDamage, which holds off the patrol decision for a second or, at zero health, leads to OnDead
 * and the pool.
 */
#include "enemies/h_enemy.h"

#include <cmath>
#include <limits>

#include "base/sound_manager.h"
#include "enemies/enemy_common.h"
#include "enemies/pool_man.h"
#include "enemies/scene_pool_manager_for_enemies.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "player/player_manager.h"

namespace ironhawk {

// The strings given to Op are the ones Invoke, InvokeRepeating and CancelInvoke are called with,
// so a method renamed here must be renamed in those calls too.
void HEnemy::Describe(ih::TypeBuilder<HEnemy>& t) {
    t.Field("values", &HEnemy::values)
        .Field("health", &HEnemy::health)
        .Field("shooting", &HEnemy::shooting)
        .Field("locomotion", &HEnemy::locomotion)
        .Field("patrolData", &HEnemy::patrolData)
        .Field("animator", &HEnemy::animator)
        .Field("canchangePosition", &HEnemy::canchangePosition)
        .Field("aiType", &HEnemy::aiType)
        .Field("aud", &HEnemy::aud)
        .Field("layermask", &HEnemy::layermask)
        .Field("isAttackTarget", &HEnemy::isAttackTarget)
        .Field("canPatrol", &HEnemy::canPatrol)
        .Field("bullet", &HEnemy::bullet)
        .Op("Init", &HEnemy::Init)
        .Op("Checking", &HEnemy::Checking)
        .Op("TakeDamage", &HEnemy::TakeDamage)
        .Op("OnHit", &HEnemy::OnHit)
        .Op("OnDead", &HEnemy::OnDead)
        .Op("TurnOffGameObject", &HEnemy::TurnOffGameObject)
        .Op("SetPatrolPoints", &HEnemy::SetPatrolPoints)
        .Op("IndexManager", &HEnemy::IndexManager)
        .Op("LookAt", &HEnemy::LookAt);
}

// A guard without its data asset plays with the asset's defaults.
const HEnemyValues& HEnemy::Values() const {
    // Static, so that the reference returned outlives the call.
    static const HEnemyValues defaults;
    return values ? *values : defaults;
}

float HEnemy::CalculateDistance(const ih::Entity* of, const ih::Entity* from) {
    // Infinity fails each "within range" test and passes the "far enough to lose the player" one,
    // so a guard without a target stands down with no special case.
    if (!of || !from) return std::numeric_limits<float>::infinity();
    return glm::distance(of->position(), from->position());
}

// No player form: as far away as can be.
float HEnemy::DistanceToPlayer() const { return CalculateDistance(attackTarget.get(), entity()); }

ih::Entity* HEnemy::Waypoint(int32_t index) const {
    const auto& list = patrolData.wayPointsList;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

void HEnemy::Init() {
    // A guard back from the pool still carries the health it died with, hence the refill on each
    // activation.
    health.isAlive = true;
    health.currentHealth = health.health;
    health.damage = 2;
    locomotion.agent = GetComponent<ih::NavMeshAgent>();
    animator.anim = GetComponent<ih::Animator>();
    animator.aHvales = values;
    isInit = true;
    if (shooting.muzzleFlash) shooting.muzzleFlash->SetActive(false);
    CancelInvoke("Checking");  // Init may run again while active: still one repeating check
    InvokeRepeating("Checking", 2.0f, 1.5f);
    // The record goes to HurtPlayer with each shot that lands. It is filled from health.damage, so
    // that must be set first.
    damageReciever.sender = entity();
    damageReciever.damageValue = health.damage;
    attackTarget = PlayerManager::CurrentPlayer();
    aud = OwnSource(*this, 0.08f);
}

// Each activation runs exactly one repeating check: the one of an earlier life ends here.
void HEnemy::OnDisable() { CancelInvoke("Checking"); }

void HEnemy::Checking() {
    if (!health.isAlive) return;
    // The player's form may have been replaced since the last check, and there may be none.
    attackTarget = PlayerManager::CurrentPlayer();
    const HEnemyValues& v = Values();
    switch (aiType) {
        case AIType::stationaryAttack:
            if (attackTarget && DistanceToPlayer() <= v.attackDistance) {
                isShooting = true;
                animator.AnimatorState(EnemyState::shoot, v.shootAnimation);
                Shoot();
            } else {
                isShooting = false;
                animator.AnimatorState(EnemyState::idle, v.idleAnimation);
            }
            return;
        case AIType::stationary: return;
        case AIType::patrol: PatrolCheck(); return;
    }
}

// The patrol decision, its steps numbered as they are taken.
void HEnemy::PatrolCheck() {
    // A hit suspends the decision until OnHit runs, so that a check in between does not replace
    // the hit animation.
    if (isHited) return;
    const HEnemyValues& v = Values();
    bool toFiring;  // step 2; otherwise straight to the route (step 4)
    if (DistanceToPlayer() <= v.attackDistance) {
        // Raised only on the step into alert: a later check within range leaves isShooting as
        // OnFrame last set it.
        if (!isAlert) {
            isAlert = true;
            isShooting = true;
        }
        // Firing halts the agent, and step 4 resumes it only when this flag is down; left up, the
        // guard would never walk again. The interrupted waypoint is not resumed, since step 4
        // advances the index.
        isWayTarget = false;
        toFiring = true;
    } else {
        toFiring = isAlert;
    }
    if (toFiring) {
        bool toLost = true;  // step 3
        if (isShooting) {
            animator.AnimatorState(EnemyState::shoot, v.shootAnimation);
            Shoot();
            locomotion.StopAgent();
            isShooting = true;
            toLost = isAlert;
        }
        if (toLost) {
            // The gap between the two distances keeps the guard from wavering. With the defaults
            // of 20 and 40, a player noticed at 15 and now at 30 keeps it alert and in place; at
            // 45 Shoot runs one last time above, then the guard gives up and walks on within this
            // same check.
            if (DistanceToPlayer() < v.distanceToLostOnALert) return;  // stays put
            isAlert = false;
            isShooting = false;
        }
    }
    // Step 4: on to the next waypoint.
    if (isWayTarget) return;
    if (patrolData.wayPointsList.empty()) return;  // no route: stands
    // Advances before the index is read: from index 0 on a route of three, the guard walks to
    // entries 1, 2 and then 0.
    IndexManager();
    ih::Entity* next = Waypoint(patrolData.currentWayIndex);
    // Move does not start a halted agent, so Resumeagent has to follow.
    locomotion.Move(next);
    currentTarget = next;
    locomotion.Resumeagent();
    animator.AnimatorState(EnemyState::partol, v.walkAnimation);
    isWayTarget = true;
}

void HEnemy::IndexManager() {
    // Signed on purpose: for an empty route count - 1 is -1 and the index goes to 0, where an
    // unsigned size would wrap to a huge number.
    const int32_t count = int32_t(patrolData.wayPointsList.size());
    if (patrolData.currentWayIndex < count - 1) ++patrolData.currentWayIndex;
    else patrolData.currentWayIndex = 0;
}

// A route set afresh (from empty) starts from its beginning, whatever the guard's last life
// left in the index and the walking flag.
void HEnemy::SetPatrolPoints(ih::Entity* t) {
    if (patrolData.wayPointsList.empty()) {
        patrolData.currentWayIndex = 0;
        isWayTarget = false;
    }
    patrolData.wayPointsList.emplace_back(t);
}

void HEnemy::OnFrame() {
    if (aiType == AIType::patrol) {
        const HEnemyValues& v = Values();
        // The timer runs only while firing with no change of position pending. With the default
        // limit of 0, the first such frame already ends the firing.
        if (isShooting && !changePosition && canchangePosition) {
            timeTochangePositionOnShooting += world().time().deltaTime;
            if (timeTochangePositionOnShooting >= v.timeToChangePosition) {
                isShooting = false;
                changePosition = true;
                timeTochangePositionOnShooting = 0;
            }
            ih::log::Info("Update IF");
        } else if (isWayTarget) {
            ih::Entity* wp = Waypoint(patrolData.currentWayIndex);
            // The distance includes height, so a waypoint placed above the ground needs a larger
            // normalStopWay. Lowering the flag does not move the guard on by itself: the next
            // check does, up to 1.5 s later.
            if (wp && CalculateDistance(entity(), wp) <= v.normalStopWay) {
                isWayTarget = false;
                if (changePosition) {
                    // Arms the firing timer again for the next encounter.
                    changePosition = false;
                    if (animator.anim) animator.anim->SetBool(v.walkAnimation, false);
                }
            }
        }
    }
    LookAt();
}

void HEnemy::LookAt() {
    if (!isInit || !health.isAlive) return;
    ih::Entity* point;
    // currentTarget is kept after arrival, so a patrol guard waiting for its next check goes on
    // facing the waypoint it reached.
    if (isShooting) point = attackTarget.get();
    else if (currentTarget && aiType == AIType::patrol) point = currentTarget.get();
    else point = attackTarget.get();
    if (!point) return;
    ih::Entity* self = entity();
    const ih::Vec3 at = self->position();
    ih::Vec3 p = point->position();
    p.y = at.y;  // about the vertical axis only
    const ih::Vec3 d = p - at;
    // Less than 0.0001 units apart horizontally, there is no usable direction to turn to.
    if (d.x * d.x + d.z * d.z < 1e-8f) return;
    if (looked_ && self->transformVersion() == lookedVersion_ && at == lookedFrom_ && p == lookedAt_) return;
    self->LookAt(p);
    looked_ = true;
    lookedFrom_ = at;
    lookedAt_ = p;
    // Read after the turn, so that the guard's own rotation is not taken for an outside change on
    // the next frame.
    lookedVersion_ = self->transformVersion();
}

// Checks come 1.5 s apart, so a flash of 0.4 s is over before the next one starts. The entity is
// tested again after the wait because it may be gone by then.
ih::Routine HEnemy::MuzleFlash() {
    if (shooting.muzzleFlash) shooting.muzzleFlash->SetActive(true);
    co_await ih::Wait(0.4f);
    if (shooting.muzzleFlash) shooting.muzzleFlash->SetActive(false);
}

void HEnemy::Shoot(ih::Entity*, const std::string&) {
    StartRoutine(MuzleFlash(), "MuzleFlash");
    ih::Entity* target = attackTarget.get();
    if (!target || !shooting.rayOrign) return;
    // The cast ends at whatever stands between the guard and the player. Cover on one of the
    // layers still gives a bullet and a sound but fails the tag test below, so it costs the player
    // nothing; a line that meets nothing ends the shot here.
    auto cast = ih::Linecast(world(), shooting.rayOrign->position(), AimPoint(*target), uint32_t(layermask));
    if (!cast) return;
    hit = *cast;
    if (ScenePoolManagerForEnemies* pool = ScenePoolManagerForEnemies::Instance())
        if (ih::Entity* b = pool->InstantaiateBullet()) {
            // Placed before it is switched on, so that whatever runs on activation finds it at the
            // muzzle.
            if (shooting.muzzleFlash)
                b->SetPositionAndRotation(shooting.muzzleFlash->position(), shooting.muzzleFlash->rotation());
            b->SetActive(true);
        }
    if (SoundManager* sm = SoundManager::Instance.get(); sm && aud) aud->PlayOneShot(sm->enemyFireSound.get());
    // The tag only confirms that the player was struck: the damage goes to the target form, not to
    // the entity the line met.
    if (hit.entity && hit.entity->CompareTag(ih::Name::Of(Values().tagToDetect))) HurtPlayer(*entity(), *target, damageReciever);
    hit.collider = nullptr;
    hit.entity = nullptr;
    hit.rigidbody = nullptr;
}

void HEnemy::TakeDamage(int32_t d) {
    if (!health.isAlive) return;
    health.currentHealth -= float(d);
    isHited = true;
    // Each hit restarts the second: hits at 0 s and 0.6 s keep isHited up until 1.6 s.
    CancelInvoke("OnHit");
    animator.AnimatorState(EnemyState::hit, Values().hitAnimation);
    Invoke("OnHit", 1.0f);
    if (health.currentHealth <= 0) OnDead();
}

void HEnemy::OnHit() { isHited = false; }

void HEnemy::OnDead() {
    // Lowered before anything else: TakeDamage now returns at once, so further hits cannot run the
    // death callback again in this life.
    health.isAlive = false;
    animator.AnimatorState(EnemyState::dead, Values().deathAnimation);
    locomotion.StopAgent();
    if (aud) {
        aud->volume = 1;
        SoundManager* sm = SoundManager::Instance.get();
        if (sm && !sm->maleDeathSounds.empty()) {
            const int32_t i = world().random().Range(0, int32_t(sm->maleDeathSounds.size()));
            aud->PlayOneShot(sm->maleDeathSounds[size_t(i)].get());
        }
    }
    if (!act.empty()) act();
    Invoke("TurnOffGameObject", 4.0f);
}

void HEnemy::TurnOffGameObject() {
    PoolMan* pm = GetComponent<PoolMan>();
    if (!pm) return;  // the body stays
    // Emptied before the guard is handed back, because SetPatrolPoints resets the index and
    // walking flag only when it finds the route empty.
    patrolData.wayPointsList.clear();
    pm->OnTurningOf(PoolObjectType::enemy);
}

}  // namespace ironhawk
