#pragma once
// The soldier that the mission stages copy from their templates and place at spawn positions.
// Here: its start, damage and death (switched off 3 s after death, which frees its spawn
// position), the roof marker the stages switch on, and its health label.
#include "enemies/enemy.h"
#include "engine/core/content.h"

namespace ironhawk {

class HumanoidAi : public Enemy {
    IH_OBJECT(HumanoidAi, Enemy)
public:
    static void Describe(ih::TypeBuilder<HumanoidAi>& t);

    std::string animatorStae;    // "walk", "shoot" or "idle"
    bool ifFollowOnHit = false;  // once hit, follow the target for good
    bool hitted = false;
    bool isHitted = false;
    ih::Ref<ih::Entity> pointer;  // marker for soldiers placed on roofs
    ih::TemplateRef bloodParticle;
    ih::Ref<ih::Entity> bloodParticlePosition;

    void OnStart() override;
    // Also the named message "TakeDamage" with a 32-bit int.
    void TakeDamage(int32_t d);
    void Dead() override;
    void Stop(ih::NavMeshAgent* a) override;
    void ShowHealth();
    void HideHealth();
};

}  // namespace ironhawk
