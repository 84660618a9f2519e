/*
 * Runs a heavy enemy from a per-frame decision on the distance to its target, with firing handled
 * by a routine that outlives the frame. OnFrame picks the behaviour by modelType, and that calls
 * the move, stop, shoot and turn methods. PlayerShoot starts the MuzzleFlash routine, which waits
 * and, for a mech, calls BulletSpawn; isShooting keeps a second routine from starting meanwhile.
 * Damage goes through ApplyDamage to OnDead, which clears target and stops the routine, so both
 * halves end together. OnStart has to run first, as it fills the current health and finds the
 * agent.
 */
#include "enemies/mech_enemy_ai.h"

#include <cmath>

#include "engine/core/content_context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

namespace {

// A mech fires from its spawn points: one without any is a designer's slip that would stand
// and never hurt anyone.
void CheckMech(const MechEnemyAi& m, ih::LoadContext& ctx) {
    if (m.modelType != MechEnemyAi::ModelType::mech) return;
    if (m.spawnPoints.empty()) {
        ih::PathScope p(ctx, "spawnPoints");
        ctx.Error("a mech needs spawn points for its projectiles, found none");
    }
    for (size_t i = 0; i < m.spawnPoints.size(); ++i)
        if (!m.spawnPoints[i]) {
            // Each null entry is reported under its own index: with three points and the second
            // one null, the path gains spawnPoints and then 1.
            ih::PathScope p(ctx, "spawnPoints");
            ih::PathScope pi(ctx, std::to_string(i));
            ctx.Error("expected a spawn point, found null");
        }
    if (!m.bullet) {
        ih::PathScope p(ctx, "bullet");
        ctx.Error("a mech needs a projectile template, found none");
    }
}

}  // namespace

void MechEnemyAi::Describe(ih::TypeBuilder<MechEnemyAi>& t) {
    t.Field("anim", &MechEnemyAi::anim)
        .Field("target", &MechEnemyAi::target)
        .Field("detectDiastance", &MechEnemyAi::detectDiastance)
        .Field("attackDistance", &MechEnemyAi::attackDistance)
        .Field("isAlive", &MechEnemyAi::isAlive)
        .Field("animClipClass", &MechEnemyAi::animClipClass)
        .Field("health", &MechEnemyAi::health)
        .Field("mechTypeProp", &MechEnemyAi::mechTypeProp)
        .Field("bullet", &MechEnemyAi::bullet)
        .Field("muzzleFlash", &MechEnemyAi::muzzleFlash)
        .Field("shootType", &MechEnemyAi::shootType)
        .Field("aiType", &MechEnemyAi::aiType)
        .Field("spawnPoints", &MechEnemyAi::spawnPoints)
        .Field("player", &MechEnemyAi::player)
        .Field("modelType", &MechEnemyAi::modelType)
        .Op("Target", &MechEnemyAi::Target)
        .Op("ApplyDamage", &MechEnemyAi::ApplyDamage)
        .Op("TakeDamage", &MechEnemyAi::TakeDamage)
        .Op("OnDead", &MechEnemyAi::OnDead)
        .Op("PlayerMove", &MechEnemyAi::PlayerMove)
        .Op("PlayerStopMove", &MechEnemyAi::PlayerStopMove)
        .Op("PlayerShoot", &MechEnemyAi::PlayerShoot)
        .Op("LookAtTarget", &MechEnemyAi::LookAtTarget)
        .Op("BulletSpawn", &MechEnemyAi::BulletSpawn)
        .Op("WeaponPointing", &MechEnemyAi::WeaponPointing)
        .Check(&CheckMech);
}

void MechEnemyAi::RegisterEnums() {
    ih::Types().AddEnum<ShootType>({{"rocket", ShootType::rocket}, {"canon", ShootType::canon}});
    ih::Types().AddEnum<AiType>(
        {{"FollowPlayer", AiType::FollowPlayer}, {"Stationary", AiType::Stationary}, {"WayPoint", AiType::WayPoint}});
    ih::Types().AddEnum<CurrentPlayer>({{"robot", CurrentPlayer::robot}, {"jet", CurrentPlayer::jet}});
    ih::Types().AddEnum<ModelType>({{"battleship", ModelType::battleship},
                                    {"antiAircraft", ModelType::antiAircraft},
                                    {"mech", ModelType::mech}});
}

void MechEnemyAi::OnStart() {
    agent = GetComponent<ih::NavMeshAgent>();
    rb = GetComponent<ih::Rigidbody>();
    health.currentHealth = health.totalHealth;
}

void MechEnemyAi::OnFrame() {
    switch (modelType) {
        case ModelType::mech: MechFrame(); break;
        case ModelType::antiAircraft: AntiAircraftFrame(); break;
        case ModelType::battleship: break;
    }
}

void MechEnemyAi::MechFrame() {
    if (!isAlive) return;
    ih::Entity* t = target.get();
    if (!t) {
        PlayerStopMove();
        return;
    }
    const float d = glm::distance(entity()->position(), t->position());
    switch (aiType) {
        case AiType::FollowPlayer:
            // With attackDistance 40 and detectDiastance 100, a target at 70 is walked to and one
            // at 30 is fired at. At exactly 40, or at 100 and beyond, nothing is called, so the
            // agent and the clip keep their last orders.
            if (player == CurrentPlayer::robot) {
                if (attackDistance < d && d < detectDiastance) PlayerMove();
                if (d < attackDistance) PlayerShoot();
            } else {
                if (d < attackDistance) PlayerShoot();
                LookAtTarget();
            }
            break;
        case AiType::Stationary:
            if (d < attackDistance) PlayerShoot();
            break;
        case AiType::WayPoint: break;
    }
}

void MechEnemyAi::AntiAircraftFrame() {
    ih::Entity* t = target.get();
    // isAlive is not read here; a dead model falls silent because OnDead clears target. The limit
    // is inclusive, so with the default of 120 a target exactly 120 away is still fired at.
    if (!t || glm::distance(entity()->position(), t->position()) > mechTypeProp.distanceToDetect) return;
    LookAtTarget();
    PlayerShoot();
}

void MechEnemyAi::PlayClip(const std::string& clip) {
    ih::LegacyAnimation* a = anim.get();
    if (a && !clip.empty() && !a->IsPlaying(clip)) a->Play(clip);
}

void MechEnemyAi::Halt() {
    if (ih::NavMeshAgent* a = agent.get()) a->SetStopped(true);
}

void MechEnemyAi::PlayerMove() {
    ih::Entity* t = target.get();
    if (ih::NavMeshAgent* a = agent.get()) {
        a->SetStopped(false);
        // A new path only when the target has moved: asked every frame, it would search every frame.
        if (t && (!a->destination() || glm::distance(t->position(), asked_) > kRepath)) {
            // The drift is measured from the last position asked for, not from the last frame, so
            // two moves of 0.3 m the same way add up to 0.6 and bring a new path.
            asked_ = t->position();
            a->SetDestination(asked_);
        }
    }
    PlayClip(animClipClass.walk);
}

void MechEnemyAi::PlayerStopMove() {
    Halt();
    PlayClip(animClipClass.idle);
}

void MechEnemyAi::PlayerShoot() {
    if (modelType == ModelType::battleship) return;
    if (modelType == ModelType::mech) {
        // Runs on every call, ahead of the isShooting test, so the mech stays halted in its firing
        // clip for the whole rhythm.
        Halt();
        PlayClip(shootType == ShootType::canon ? animClipClass.shootCanon : animClipClass.shootRocket);
    }
    if (isShooting) return;
    isShooting = true;
    // OnDead stops the routine by this name, so the two strings must match.
    StartRoutine(MuzzleFlash(), "MuzzleFlash");
}

// Once started, a volley leaves even if the target has gone out of range, unless OnDead stops it:
// nothing here tests the distance again.
ih::Routine MechEnemyAi::MuzzleFlash() {
    if (modelType == ModelType::mech) {
        if (ih::Entity* m = muzzleFlash.get()) m->SetActive(true);
        co_await ih::Wait(kRhythm);
        // Looked up again because the flash entity may have been destroyed during the wait.
        if (ih::Entity* m = muzzleFlash.get()) m->SetActive(false);
        isShooting = false;
        BulletSpawn();
    } else {
        co_await ih::Wait(kRhythm);
        isShooting = false;
    }
}

void MechEnemyAi::BulletSpawn() {
    if (modelType != ModelType::mech || !bullet) return;
    int32_t shells = 0;
    for (auto& point : spawnPoints)
        if (ih::Entity* p = point.get()) {
            ih::Entity* copy = world().Instantiate(*bullet, p->position(), p->rotation());
            if (copy) ++shells;
        }
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "mech", {{"by", entity()->Path()}, {"do", "volley"}, {"shells", shells}});
}

void MechEnemyAi::LookAtTarget() {
    ih::Entity* t = target.get();
    if (!t) return;
    ih::Entity* self = entity();
    if (modelType == ModelType::mech) {
        const ih::Vec3 at = t->position();
        // Looking at a point at its own height keeps the mech upright; the anti-aircraft branch
        // below tilts toward the target instead.
        self->LookAt({at.x, self->position().y, at.z});
    } else if (modelType == ModelType::antiAircraft) {
        self->LookAt(t->position());
    }
}

void MechEnemyAi::ApplyDamage(int32_t damage) {
    // Health is not clamped: 30 less a hit of 50 gives -20 and one call to OnDead, and later hits
    // stop here.
    if (health.currentHealth <= 0) return;
    health.currentHealth -= damage;
    if (health.currentHealth <= 0) OnDead();
}

void MechEnemyAi::TakeDamage(int32_t damage) { ApplyDamage(damage); }

void MechEnemyAi::OnDead() {
    if (health.currentHealth > 0) return;
    if (modelType == ModelType::mech) {
        if (ih::LegacyAnimation* a = anim.get(); a && !animClipClass.death.empty()) a->Play(animClipClass.death);
    }
    isAlive = false;
    target = nullptr;
    Halt();
    // A volley under way dies with its mech rather than leaving it 2 s later.
    StopRoutine("MuzzleFlash");
    isShooting = false;
    // The stopped routine can no longer switch the flash off, so it is done here.
    if (ih::Entity* m = muzzleFlash.get(); m && modelType == ModelType::mech) m->SetActive(false);
    // The steps above may repeat on a second call; the log line and the trace event come once.
    if (dead_) return;
    dead_ = true;
    ih::log::Info("{}: down", entity()->name());
    if (ih::Trace::Of(world())) ih::TraceEvent(world(), "mech", {{"by", entity()->Path()}, {"do", "dead"}});
}

}  // namespace ironhawk
