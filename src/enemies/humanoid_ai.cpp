/*
 * Drives a soldier on top of Enemy. A sight cast once a second sets detect, and each frame the
 * distance to the target, together with detect, isHitted and hasNewTarget, chooses between moving,
 * attacking and stopping. Attacking frames count up nextTargetTime until Check may send the
 * soldier to a random point, and hasNewTarget then keeps it running until it arrives. Revive puts
 * this state back for the next life, so a new per-life flag has to be reset there too.
 */
#include "enemies/humanoid_ai.h"

#include <cmath>
#include <limits>

#include "enemies/enemy_common.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "player/player_manager.h"
#include "base/clamp_angle.h"
#include "base/global_strings.h"

namespace ironhawk {

void HumanoidAi::Describe(ih::TypeBuilder<HumanoidAi>& t) {
    t.Field("useIK", &HumanoidAi::useIK)
        .Field("useLeftIk", &HumanoidAi::useLeftIk)
        .Field("userightIk", &HumanoidAi::userightIk)
        .Field("leftHandIk", &HumanoidAi::leftHandIk)
        .Field("rightHandIk", &HumanoidAi::rightHandIk)
        .Field("ifFollowOnHit", &HumanoidAi::ifFollowOnHit)
        .Field("pointer", &HumanoidAi::pointer)
        .Field("isMale", &HumanoidAi::isMale)
        .Field("bloodParticle", &HumanoidAi::bloodParticle)
        .Field("bloodParticlePosition", &HumanoidAi::bloodParticlePosition)
        .Field("rayPoint", &HumanoidAi::rayPoint)
        .Field("timeToGetTarget", &HumanoidAi::timeToGetTarget)
        .Field("isGetTarget", &HumanoidAi::isGetTarget)
        .Op("TakeDamage", &HumanoidAi::TakeDamage)
        .Op("ShowHealth", &HumanoidAi::ShowHealth)
        .Op("HideHealth", &HumanoidAi::HideHealth)
        .Op("CheckRaycastHit", &HumanoidAi::CheckRaycastHit)
        .Op("Check", &HumanoidAi::Check);
}

void HumanoidAi::OnStart() {
    Init();
    SetUpAi();
    Stop(agent.get());
    // detect stays false until the first cast a second from now, so a soldier that starts near its
    // target walks toward it before it can fire.
    InvokeRepeating("CheckRaycastHit", 1.0f, 1.0f);
    HideHealth();
    started_ = true;
}

// Back from the pool: what the last life changed starts over (Enemy has put the health back).
void HumanoidAi::Revive() {
    Enemy::Revive();
    isHitted = hitted = false;
    hasNewTarget = false;
    nextTargetTime = 0;
    randomPoint = ih::Vec3(0.0f);
    detect = false;
    // Makes OnFrame ask PlayerManager for the form now in play.
    target = nullptr;
    // Dead raised this one, and SetParams covers only the other three.
    if (animMechanim) animMechanim->SetBool(VelkConstantManager::dead, false);
    Stop(agent.get());
    if (health) health->SetFillAmount(1);
}

void HumanoidAi::CheckRaycastHit() {
    if (!target || !head) return;
    // A line that meets nothing leaves detect at its last value.
    if (const auto cast = ih::Linecast(world(), head->position(), AimPoint(*target))) {
        hit = *cast;
        detect = hit.collider && hit.collider->entity()->CompareTag(ih::Name::Of(tagToDetect));
    }
}

// With a detection distance of 30 and an attack distance of 10, a target at 20 is approached, and
// one at 5 only while out of sight. A run to a random point or an earlier hit means moving at any
// distance.
bool HumanoidAi::MovementCheck(float dis) const {
    return (dis < detectDistance && dis > attackDistance) || (dis < detectDistance && !detect) ||
           hasNewTarget || isHitted;
}

bool HumanoidAi::AttackCheck(float dis) const {
    const float stop = agent ? agent->stoppingDistance : 0.0f;
    return (dis < attackDistance || dis <= stop || isHitted) && !hasNewTarget && detect;
}

void HumanoidAi::OnFrame() {
    // Ahead of the isDead test, so the bar still sinks after death. Health counts as out of 100
    // (50 points aim at half a bar), and each frame closes a fraction of the gap, which eases the
    // bar.
    if (showHealth && health) {
        const float to = float(currentHealth) / 100.0f;
        const float f = health->fillAmount();
        health->SetFillAmount(f + (to - f) * world().time().fixedDeltaTime);
    }
    if (isDead) return;
    // A target that was switched off is replaced as well, so the soldier turns to whichever form
    // the manager reports.
    if (!target || !target->activeInHierarchy()) {
        PlayerManager* pm = PlayerManager::instance.get();
        target = pm ? pm->TransformationDone() : nullptr;
    }
    ih::Entity* t = target.get();
    if (!t) return;
    if (const ih::Input* in = world().GetSystem<ih::Input>()) {
        if (in->GetKeyDown("H")) HideHealth();
        if (in->GetKeyDown("S")) ShowHealth();
    }
    const ih::Vec3 self = entity()->position();
    const float dis = glm::distance(t->position(), self);
    // Asked before AttackCheck, so a soldier with hasNewTarget or isHitted set moves and does not
    // stop to attack.
    if (MovementCheck(dis)) {
        if (hasNewTarget) {
            Move(agent.get(), randomPoint);
            const float d2 = glm::distance(randomPoint, self);
            // The agent halts its stopping distance short of the point: closer it never gets.
            const float halt = agent ? agent->stoppingDistance + 0.25f : 0.0f;
            // With a stopping distance of 5 the agent halts about 5 units short, so neither 2 nor
            // 4 is reached and only the last test, at 5.25, ends the run.
            if (d2 < 2 || (dis < 4 && d2 < 4) || d2 <= halt) {
                hasNewTarget = false;
                randomPoint = ih::Vec3(0.0f);
            }
        } else {
            Move(agent.get(), t);
        }
    } else if (AttackCheck(dis)) {
        Attack();
    } else {
        Stop(agent.get());
    }
    if (LookCheck()) {
        if (hasNewTarget) Enemy::LookAt(randomPoint);
        else Enemy::LookAt(target.get());
    }
}

void HumanoidAi::SetParams(bool idle, bool walk, bool shoot) {
    if (!animMechanim) return;
    animMechanim->SetBool(VelkConstantManager::idle, idle);
    animMechanim->SetBool(VelkConstantManager::walk, walk);
    animMechanim->SetBool(VelkConstantManager::shoot, shoot);
}

void HumanoidAi::Attack() {
    Enemy::Attack();
    Enemy::Stop(agent.get());
    animatorStae = "shoot";
    SetParams(false, false, true);
    // Counts frames, not seconds: a timeToGetTarget of 120 is about two seconds of attacking at 60
    // frames per second.
    nextTargetTime += 1;
    Check();
}

void HumanoidAi::Check() {
    if (nextTargetTime < timeToGetTarget || hasNewTarget || !isGetTarget) return;
    randomPoint = RandomNavmeshPoint();
    if (randomPoint.x != std::numeric_limits<float>::infinity() && target &&
        glm::distance(target->position(), randomPoint) > 4) {
        hasNewTarget = true;
        if (agent) agent->SetStopped(false);
    }
    // Restarts even when no point was accepted, so a failed pick is not repeated on the very next
    // frame.
    nextTargetTime = 0;
}

// A point off the mesh, or on a part of it the soldier cannot walk to (a roof), is none: the
// soldier would run toward it for ever.
ih::Vec3 HumanoidAi::RandomNavmeshPoint() {
    const ih::Vec3 self = entity()->position();
    // The probe lies up to 10 units away, in height too, and the mesh is searched within 5 of it,
    // so the result is at most 15 units from the soldier.
    const ih::Vec3 probe = world().random().InsideUnitSphere() * 10.0f + self;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto p = ih::NavMesh::SamplePosition(world(), probe, 5.0f);
    if (!p || !ih::NavMesh::PathLength(world(), self, *p)) return {inf, inf, inf};
    return *p;
}

void HumanoidAi::Stop(ih::NavMeshAgent* a) {
    Enemy::Stop(a);
    animatorStae = "idle";
    SetParams(true, false, false);
}

void HumanoidAi::Move(ih::NavMeshAgent* a, ih::Entity* to) {
    Enemy::Move(a, to);
    SetParams(false, true, false);
    animatorStae = "walk";
}

void HumanoidAi::Move(ih::NavMeshAgent* a, const ih::Vec3& point) {
    Enemy::Move(a, point);
    SetParams(false, true, false);
    animatorStae = "walk";
}

void HumanoidAi::TakeDamage(int32_t d) {
    currentHealth -= d;
    if (ifFollowOnHit && !hitted) {
        hitted = true;
        isHitted = true;
        if (animMechanim) animMechanim->SetTrigger("GetHit");
        hitted = false;
    }
    ShowHealthText();
    Dead();
    // Once dead, neither repositioning nor the blood effect follows.
    if (isDead) return;
    Check();
    // Set after Check, which may just have zeroed it. At the threshold, the next attacking frame
    // or the next hit tries for a new point at once.
    nextTargetTime = timeToGetTarget;
    if (bloodParticle && bloodParticlePosition)
        world().Instantiate(*bloodParticle, bloodParticlePosition->position(), ih::Quat(1, 0, 0, 0));
}

void HumanoidAi::Dead() {
    // TakeDamage calls this on every hit, so this test is what lets a living soldier carry on.
    if (currentHealth > 0) return;
    Enemy::Dead();
    if (agent) agent->SetStopped(true);
    if (animMechanim) animMechanim->SetBool(VelkConstantManager::dead, true);
}

void HumanoidAi::ShowHealth() {
    if (txtMesh) txtMesh->entity()->SetActive(true);
    if (canvas) canvas->SetActive(true);
    showHealth = true;
}

void HumanoidAi::HideHealth() {
    if (txtMesh) txtMesh->entity()->SetActive(false);
    if (canvas) canvas->SetActive(false);
    showHealth = false;
}

void HumanoidAi::OnIK() {
    // Both goals must be present even if only one hand uses them.
    if (!useIK || isDead || !animMechanim || !leftHandIk || !rightHandIk) return;
    auto goal = [&](ih::AvatarIKGoal g, const ih::Entity& at) {
        animMechanim->SetIKPositionWeight(g, 1);
        animMechanim->SetIKRotationWeight(g, 1);
        animMechanim->SetIKPosition(g, at.position());
        animMechanim->SetIKRotation(g, at.rotation());
    };
    if (useLeftIk) goal(ih::AvatarIKGoal::LeftHand, *leftHandIk);
    if (userightIk) goal(ih::AvatarIKGoal::RightHand, *rightHandIk);
}

float HumanoidAi::ClampAngle(float angle, float min, float max) {
    // The namespace is needed: unqualified, the name would find this method and call it without
    // end.
    return ironhawk::ClampAngle(angle, min, max);
}

}  // namespace ironhawk
