/*
 * Passes a guard's movement and animation requests to the navigation agent and the animator, and
 * does nothing where either is absent.
 */
#include "enemies/h_enemy_parts.h"

namespace ironhawk {

void Hlocomotion::Move(const ih::Entity* target) {
    if (agent && target) agent->SetDestination(target->position());
}

void Hlocomotion::StopAgent() {
    if (agent) agent->SetStopped(true);
}

void Hlocomotion::Resumeagent() {
    if (agent) agent->SetStopped(false);
}

void HAnimatorClass::Reset() {
    if (!anim || !aHvales) return;
    anim->SetBool(aHvales->shootAnimation, false);
    anim->SetBool(aHvales->idleAnimation, false);
    anim->SetBool(aHvales->walkAnimation, false);
}

void HAnimatorClass::AnimatorState(EnemyState stat, const std::string& animName) {
    // Clearing comes first so that walking, firing and standing never overlap; a hit or death then
    // leaves all three off.
    Reset();
    if (!anim) return;
    switch (stat) {
        case EnemyState::partol:
        case EnemyState::shoot:
        case EnemyState::idle: anim->SetBool(animName, true); break;
        case EnemyState::hit:
        case EnemyState::dead: anim->SetTrigger(animName); break;
    }
}

}  // namespace ironhawk
