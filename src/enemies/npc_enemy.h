#pragma once
// An armed city NPC that navigates: a patrol route of waypoints, the player form as its
// target, and damage while alive. The subclasses give the reactions.
#include <cstdint>
#include <vector>

#include "engine/core/entity.h"
#include "engine/nav/nav_agent.h"
#include "enemies/npc_manager.h"

namespace ironhawk::NPC {

class NPCEnemy : public NPCManager {
    IH_OBJECT(NPCEnemy, NPCManager)
public:
    static void Describe(ih::TypeBuilder<NPCEnemy>& t);

    ih::Ref<NPCEnemyValues> values;
    std::vector<ih::Ref<ih::Entity>> wayPoints;
    ih::Ref<ih::Entity> attackTarget;
    ih::Ref<ih::NavMeshAgent> agent;
    bool hasTarget = false;  // walking to moveTarget
    bool ishit = false;
    bool canPatrol = false;
    bool isShooting = false;  // from the first time the player came within attack distance
    bool onHitAlert = false;
    ih::Ref<ih::Entity> moveTarget;
    int32_t currentTargetIndex = 0;
    ih::Ref<ih::Entity> rayOrign;
    ih::Ref<ih::Entity> muzzleFlash;
    // Scene data no operation reads.
    std::vector<ih::Ref<ih::Entity>> shootingWayPoints;
    ih::Ref<ih::Entity> shootingTarget;
    bool haswayTarget = false, hasNavmesh = false;

    void Init();
    virtual void Move(ih::Entity* target);
    virtual void MoveComplete() {}
    // Also the named message "TakeDamage" with a 32-bit int.
    virtual void TakeDamage(int32_t damage);
    virtual void OnHit() {}

protected:
    // The tuning, or its defaults without an asset.
    const NPCEnemyValues& Values() const;
};

}  // namespace ironhawk::NPC
