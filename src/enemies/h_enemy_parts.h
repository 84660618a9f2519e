#pragma once
// The records a patrol guard is assembled from: health, shooting points, locomotion over the
// navigation agent, the patrol route and the animation adapter.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/entity.h"
#include "engine/core/reflection.h"
#include "engine/nav/nav_agent.h"
#include "enemies/ai_type.h"
#include "enemies/h_enemy_values.h"

namespace ironhawk {

struct HEnemyHealth {
    IH_RECORD(HEnemyHealth)
    static void Describe(ih::TypeBuilder<HEnemyHealth>& t) { t.Field("health", &HEnemyHealth::health); }
    float health = 100;  // maximum
    float currentHealth = 0;
    int32_t damage = 0;  // of one shot at the player; set to 2 when the guard is switched on
    bool isAlive = false;
};

struct HShooting {
    IH_RECORD(HShooting)
    static void Describe(ih::TypeBuilder<HShooting>& t) {
        t.Field("muzzleFlash", &HShooting::muzzleFlash)
            .Field("rayOrign", &HShooting::rayOrign)
            .Field("damage", &HShooting::damage);
    }
    ih::Ref<ih::Entity> muzzleFlash;  // on for 0.4 s per shot; where bullet effects start
    ih::Ref<ih::Entity> rayOrign;     // start of the shot's line cast
    int32_t damage = 0;               // not consulted
};

struct Hlocomotion {
    IH_RECORD(Hlocomotion)
    static void Describe(ih::TypeBuilder<Hlocomotion>& t) { t.Field("agent", &Hlocomotion::agent); }
    ih::Ref<ih::NavMeshAgent> agent;

    // Walks toward the target's position; a halted agent stays halted.
    void Move(const ih::Entity* target);
    void StopAgent();
    void Resumeagent();
};

struct HPatrolData {
    IH_RECORD(HPatrolData)
    static void Describe(ih::TypeBuilder<HPatrolData>& t) {
        t.Field("wayPointsList", &HPatrolData::wayPointsList)
            .Field("currentWayIndex", &HPatrolData::currentWayIndex);
    }
    std::vector<ih::Ref<ih::Entity>> wayPointsList;
    int32_t currentWayIndex = 0;
};

struct HAnimatorClass {
    IH_RECORD(HAnimatorClass)
    static void Describe(ih::TypeBuilder<HAnimatorClass>& t) {
        t.Field("anim", &HAnimatorClass::anim).Field("aHvales", &HAnimatorClass::aHvales);
    }
    ih::Ref<ih::Animator> anim;
    ih::Ref<HEnemyValues> aHvales;  // whose parameter names it uses

    // Clears the three booleans, then sets animName true (walking, firing, standing) or fires
    // it as a trigger (hit, death).
    void AnimatorState(EnemyState stat, const std::string& animName);
    void Reset();
};

}  // namespace ironhawk
