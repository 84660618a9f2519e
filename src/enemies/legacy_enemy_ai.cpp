/*
 * Turns distance and line of sight into one action per frame: walk, fire or stand idle. OnFrame
 * makes the choice, and the overridden Move, Attack and Stop each run the base class action,
 * record a state name and ask PlayClip for the matching clip. Damage arrives separately through
 * TakeDamage, which leads on to Dead.
 */
#include "enemies/legacy_enemy_ai.h"

#include "enemies/enemy_common.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"

namespace ironhawk {

void LegacyEnemyAi::Describe(ih::TypeBuilder<LegacyEnemyAi>& t) {
    t.Field("animData", &LegacyEnemyAi::animData)
        .Field("layermask", &LegacyEnemyAi::layermask)
        .Op("TakeDamage", &LegacyEnemyAi::TakeDamage);
}

void LegacyEnemyAi::OnStart() {
    Init();
    SetUpAi();
    Stop(agent.get());
    started_ = true;
}

void LegacyEnemyAi::OnFrame() {
    if (isDead || !target) return;
    ih::Entity* t = target.get();
    const float dis = glm::distance(t->position(), entity()->position());
    if (head) {
        if (const auto cast = ih::Linecast(world(), head->position(), AimPoint(*t))) {
            hit = *cast;
            detect = hit.collider && hit.collider->entity()->CompareTag(ih::Name::Of(tagToDetect));
        }
    }
    const float stop = agent ? agent->stoppingDistance : 0.0f;
    // With detectDistance 30, attackDistance 10 and stop 2, a target at 20 is walked to, one at 8
    // is fired at if seen and walked to if hidden, one at 40 leaves the soldier idle, and one at
    // 1.5 is fired at even unseen.
    if (((dis < detectDistance && dis > attackDistance) || (!detect && dis < detectDistance)) && dis > stop)
        Move(agent.get(), t);
    else if ((dis < attackDistance && detect) || dis <= stop)
        Attack();
    else
        Stop(agent.get());
    if (!isDead && target) Enemy::LookAt(target.get());
}

void LegacyEnemyAi::PlayClip(const std::string& clip) {
    if (animLegacy && !clip.empty() && !animLegacy->IsPlaying(clip)) animLegacy->Play(clip);
}

void LegacyEnemyAi::Move(ih::NavMeshAgent* a, ih::Entity* to) {
    Enemy::Move(a, to);
    PlayClip(animData.walk);
    animatorStae = "walk";
}

void LegacyEnemyAi::Attack() {
    Enemy::Attack();
    // The base version is named because this class's own Stop would switch the state and the clip
    // to idle.
    Enemy::Stop(agent.get());
    animatorStae = "shoot";
    PlayClip(animData.shootRocket);
}

void LegacyEnemyAi::Stop(ih::NavMeshAgent* a) {
    Enemy::Stop(a);
    animatorStae = "idle";
    PlayClip(animData.idle);
}

void LegacyEnemyAi::TakeDamage() {
    currentHealth -= damage;
    ShowHealthText();
    Dead();
}

void LegacyEnemyAi::Dead() {
    if (currentHealth > 0) return;
    Enemy::Dead();
    PlayClip(animData.death);
}

}  // namespace ironhawk
