/*
 * Runs an armed NPC on timed calls instead of per-frame work. Three chains overlap: Checking
 * repeats each second to refresh attackTarget and start a walk or the firing, CheckingMovement
 * follows a walk to its end, and Attack and Shooting keep the shots coming. They meet in shared
 * flags: hasTarget blocks a second walk, isShooting lets the firing start once, and ishit ends a
 * walk and holds fire until HittedAction clears it.
 */
#include "enemies/npc_humanoid.h"

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/trace.h"
#include "enemies/enemy_common.h"
#include "player/player_manager.h"

namespace ironhawk::NPC {

void NPCHumanoid::Describe(ih::TypeBuilder<NPCHumanoid>& t) {
    t.Field("humanoidValues", &NPCHumanoid::humanoidValues)
        .Op("Checking", &NPCHumanoid::Checking)
        .Op("DicisionOnDistance", &NPCHumanoid::DicisionOnDistance)
        .Op("ManageIndex", &NPCHumanoid::ManageIndex)
        .Op("CheckingMovement", &NPCHumanoid::CheckingMovement)
        .Op("Attack", &NPCHumanoid::Attack)
        .Op("Shooting", &NPCHumanoid::Shooting)
        .Op("MuzzleFlash", &NPCHumanoid::MuzzleFlash)
        .Op("HittedAction", &NPCHumanoid::HittedAction)
        .Op("Decision", &NPCHumanoid::Decision);
}

void NPCHumanoid::SetAnimBool(const std::string& name, bool on) {
    if (anim && !name.empty()) anim->SetBool(name, on);
}

void NPCHumanoid::OnStart() {
    Init();
    anim = GetComponent<ih::Animator>();
    InvokeRepeating("Checking", 1.0f, 1.0f);
}

void NPCHumanoid::Checking() {
    ih::log::Debug("isalive");
    if (!isAlive) return;
    attackTarget = PlayerManager::CurrentPlayer();
    if (attackTarget && attackTarget->activeInHierarchy())
        DicisionOnDistance(glm::distance(entity()->position(), attackTarget->position()));
}

void NPCHumanoid::DicisionOnDistance(float dis) {
    if (!isAlive) return;
    // Passes once: nothing in this class clears isShooting, so later checks go on to the patrol
    // while the fire keeps its own rhythm at whatever distance.
    if (!isShooting && dis <= Values().distanceToAttack) {
        isShooting = true;
        Attack();
        return;
    }
    if (canPatrol && !hasTarget && !wayPoints.empty()) {
        if (currentTargetIndex < 0 || currentTargetIndex >= int32_t(wayPoints.size())) currentTargetIndex = 0;
        moveTarget = wayPoints[size_t(currentTargetIndex)];
        Move(moveTarget.get());
        // The index moves on as the walk starts, giving 0, 1, 2, 0 for three waypoints. A null
        // waypoint therefore costs one short wait, and a later check tries the one after it.
        ManageIndex();
    }
}

void NPCHumanoid::ManageIndex() {
    if (currentTargetIndex < int32_t(wayPoints.size()) - 1)
        ++currentTargetIndex;
    else
        currentTargetIndex = 0;
}

void NPCHumanoid::Move(ih::Entity* target) {
    SetAnimBool(humanoidValues.walkAnim, true);
    hasTarget = true;
    NPCEnemy::Move(target);
    Invoke("CheckingMovement", 1.0f);
}

void NPCHumanoid::CheckingMovement() {
    if (!hasTarget) return;
    if (!moveTarget) {  // the waypoint is gone: the walk ends
        hasTarget = false;
        return;
    }
    const ih::Vec3 to = moveTarget->position();
    const float d = glm::distance(entity()->position(), to);
    if (d > 1e-4f) entity()->LookAt(to);
    if (d <= Values().normalStopDistance) {
        hasTarget = false;
        if (isAlive) MoveComplete();
    } else if (!isAlive || ishit) {
        // Frees the patrol. A walk cut short by a hit is followed by one to the next waypoint,
        // since the index has already advanced.
        hasTarget = false;
    } else {
        Invoke("CheckingMovement", 0.5f);
    }
}

void NPCHumanoid::MoveComplete() { SetAnimBool(humanoidValues.idleAnimatiom, true); }

// The shoot animation's shot: the first one as the firing starts, each later one a second
// after the one before.
void NPCHumanoid::Attack() {
    if (!isShooting || !isAlive || ishit) return;
    SetAnimBool(humanoidValues.shootAnimation, true);
    Shooting();
}

void NPCHumanoid::Shooting() {
    if (!isAlive) return;
    ih::Entity* from = rayOrign ? rayOrign.get() : entity();
    if (attackTarget) {
        // Turned to the player first: a shot from a ray origin facing away would pass through
        // the NPC itself.
        ih::Vec3 toward = attackTarget->position();
        toward.y = entity()->position().y;
        if (glm::distance(toward, entity()->position()) > 1e-3f) entity()->LookAt(toward);
        // At the middle of the player's collider: a line to its feet would skim the ground.
        const auto h = ih::Linecast(world(), from->position(), AimPoint(*attackTarget));
        ih::Entity* struck = nullptr;
        if (h) {
            hit = *h;
            MuzzleFlash();
            if (h->collider && h->collider->entity()->CompareTag(ih::Name::Of(Values().tagToDetect))) {
                struck = h->collider->entity();
                world().SendMessage(struck, "TakeDamage", int32_t(10));
            }
        }
        if (ih::Trace::Of(world()))
            ih::TraceEvent(world(), "shot",
                           {{"gun", entity()->Path()}, {"hit", struck ? ih::ojson(struck->Path()) : ih::ojson()}});
    }
    // Asked for even without a target, so shots resume by themselves when Checking finds a player
    // form again.
    if (isAlive) Invoke("Attack", 1.0f);
}

void NPCHumanoid::MuzzleFlash() {
    if (!muzzleFlash) return;
    // One method does both halves: the call from Shooting switches the flash on, and its own call
    // 0.3 s later finds it on and switches it off, before the next shot is due.
    const bool on = !muzzleFlash->activeSelf();
    muzzleFlash->SetActive(on);
    if (on) Invoke("MuzzleFlash", 0.3f);
}

void NPCHumanoid::TakeDamage(int32_t damage) { NPCEnemy::TakeDamage(damage); }

void NPCHumanoid::OnHit() {
    ishit = true;
    if (anim && !humanoidValues.onHit.empty()) anim->Play(humanoidValues.onHit);
    // A second hit restarts the reaction: hits at 0 and 0.6 s end it at 1.6 s.
    CancelInvoke("HittedAction");
    Invoke("HittedAction", 1.0f);
}

// Firing stops during a hit reaction (Attack does nothing then); it resumes when the reaction
// ends, or an NPC hit once would never fire again.
void NPCHumanoid::HittedAction() {
    ishit = false;
    onHitAlert = true;
    // After a shot at 0 s and a hit at 0.4 s, the Attack due at 1 s does nothing and asks for no
    // other, so the chain is restarted here at 1.4 s. With a call still pending, a second chain
    // would double the rate of fire.
    if (isShooting && isAlive && !IsInvoking("Attack")) Attack();
}

}  // namespace ironhawk::NPC
