#pragma once
// The soldier animated by legacy clips: each frame it looks for its target along a line from
// its head, walks to it while it is out of range or out of sight, stands and fires when it is
// close and in sight, and turns to face it. The scene sets its target (the field or
// SetTarget) and decides who calls its TakeDamage.
#include <string>

#include "enemies/enemy.h"

namespace ironhawk {

// The clips a legacy soldier plays, by name.
struct AnimationsLegacy {
    IH_RECORD(AnimationsLegacy)
    static void Describe(ih::TypeBuilder<AnimationsLegacy>& t) {
        t.Field("death", &AnimationsLegacy::death)
            .Field("walk", &AnimationsLegacy::walk)
            .Field("run", &AnimationsLegacy::run)
            .Field("idle", &AnimationsLegacy::idle)
            .Field("shootCanon", &AnimationsLegacy::shootCanon)
            .Field("shootRocket", &AnimationsLegacy::shootRocket);
    }
    std::string death, walk, run, idle, shootCanon, shootRocket;
};

class LegacyEnemyAi : public Enemy {
    IH_OBJECT(LegacyEnemyAi, Enemy)
public:
    static void Describe(ih::TypeBuilder<LegacyEnemyAi>& t);

    AnimationsLegacy animData;
    std::string animatorStae;  // "walk", "shoot" or "idle"
    ih::RaycastHit hit;        // its own sight cast
    bool detect = false;       // the last sight cast hit an object tagged tagToDetect
    int32_t layermask = 0;     // scene data; not consulted

    void OnStart() override;
    void OnFrame() override;

    void Move(ih::NavMeshAgent* a, ih::Entity* to) override;
    using Enemy::Move;
    void Stop(ih::NavMeshAgent* a) override;
    void Attack() override;
    void Dead() override;
    // Takes the soldier's own damage value.
    void TakeDamage();

private:
    void PlayClip(const std::string& clip);
};

}  // namespace ironhawk
