#pragma once
// The pooled humanoid guard of the enemy-base scenario and the stationary guard spawner. A
// patrol guard walks its route of waypoints, becomes alert and fires when the player comes
// within attack distance and returns to its route once the player is far enough; a
// stationary-attack guard stands and fires whenever the player is in range; a stationary
// guard only turns to face the player. Decisions are a repeating check (after 2 s, every
// 1.5 s); movement bookkeeping and facing run every frame. On death it cries, runs its death
// callback once and returns to the pool 4 s later.
#include <cstdint>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/kits/shooter_damage.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/scene_queries.h"
#include "enemies/h_enemy_parts.h"

namespace ironhawk {

class HEnemy : public ih::Component {
    IH_OBJECT(HEnemy, ih::Component)
public:
    static void Describe(ih::TypeBuilder<HEnemy>& t);

    ih::Ref<HEnemyValues> values;
    HEnemyHealth health;
    HShooting shooting;
    Hlocomotion locomotion;
    HPatrolData patrolData;
    HAnimatorClass animator;

    bool isInit = false;
    bool isWayTarget = false;  // walking to the current waypoint
    bool isAlert = false;      // a patrol guard has noticed the player
    ih::Ref<ih::Entity> currentTarget;  // the waypoint walked to
    ih::Ref<ih::Entity> attackTarget;   // the player form fought
    bool isShooting = false;
    bool changePosition = false;  // a patrol guard stopped firing after timeToChangePosition
    bool canchangePosition = false;
    float timeTochangePositionOnShooting = 0;  // firing timer, seconds
    AIType aiType = AIType::patrol;  // set by the spawners before the guard is switched on
    bool isHited = false;            // until 1 s after the last hit
    // The last shot's cast; its object pointers are cleared once the shot is done.
    ih::RaycastHit hit;
    ih::DamageRecord damageReciever;  // for a robot form driven by the shooter kit
    ih::Callback<> act;               // death callback
    ih::Ref<ih::AudioSource> aud;
    // Layers the shot's line cast can hit, as bits (all but "Ignore Raycast" by default).
    int32_t layermask = int32_t(ih::LayerMask::kDefault);
    // Scene data that nothing reads.
    bool isAttackTarget = false, canPatrol = false;
    ih::Ref<ih::Entity> bullet;

    // Every time the guard is switched on.
    void Init();
    void Checking();
    // One shot at attackTarget; the arguments are not consulted.
    void Shoot(ih::Entity* target = nullptr, const std::string& targetName = {});
    void TakeDamage(int32_t d);
    void OnHit();
    void OnDead();
    void TurnOffGameObject();
    void SetPatrolPoints(ih::Entity* t);
    // Replaces any earlier death callback.
    void OnDeadCallerAction(ih::Callback<> fun) { act = std::move(fun); }
    static float CalculateDistance(const ih::Entity* of, const ih::Entity* from);
    void IndexManager();
    void LookAt();
    ih::Routine MuzleFlash();

    void OnEnable() override { Init(); }
    void OnDisable() override;
    void OnFrame() override;

private:
    const HEnemyValues& Values() const;
    float DistanceToPlayer() const;
    ih::Entity* Waypoint(int32_t index) const;
    void PatrolCheck();
    // The last facing set: turned again only when it or the point moved since, so a guard
    // standing still leaves its transform (and its body) alone.
    ih::Vec3 lookedFrom_{0.0f}, lookedAt_{0.0f};
    uint32_t lookedVersion_ = 0;
    bool looked_ = false;
};

}  // namespace ironhawk
