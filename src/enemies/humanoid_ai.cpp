#include "enemies/humanoid_ai.h"

#include "engine/core/world.h"

namespace ironhawk {

void HumanoidAi::Describe(ih::TypeBuilder<HumanoidAi>& t) {
    t.Field("ifFollowOnHit", &HumanoidAi::ifFollowOnHit)
        .Field("pointer", &HumanoidAi::pointer)
        .Field("bloodParticle", &HumanoidAi::bloodParticle)
        .Field("bloodParticlePosition", &HumanoidAi::bloodParticlePosition)
        .Op("TakeDamage", &HumanoidAi::TakeDamage)
        .Op("ShowHealth", &HumanoidAi::ShowHealth)
        .Op("HideHealth", &HumanoidAi::HideHealth);
}

void HumanoidAi::OnStart() {
    Init();
    SetUpAi();
    Stop(agent.get());
    HideHealth();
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
    if (isDead) return;
    if (bloodParticle && bloodParticlePosition)
        world().Instantiate(*bloodParticle, bloodParticlePosition->position(),
                            ih::Quat(1, 0, 0, 0));
}

void HumanoidAi::Dead() {
    if (currentHealth > 0) return;
    Enemy::Dead();
    if (agent) agent->SetStopped(true);
    if (animMechanim) animMechanim->SetBool("dead", true);
}

void HumanoidAi::Stop(ih::NavMeshAgent* a) {
    Enemy::Stop(a);
    animatorStae = "idle";
    if (animMechanim) {
        animMechanim->SetBool("idle", true);
        animMechanim->SetBool("walk", false);
        animMechanim->SetBool("shoot", false);
    }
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

}  // namespace ironhawk
