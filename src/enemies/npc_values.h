#pragma once
// The armed city people's data: their kind, health record and the tuning assets of the
// navigating and the animated NPC.
#include <cstdint>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/reflection.h"

namespace ironhawk::NPC {

enum class NPCType : int32_t { humanoid = 0, legacy = 1, stationary = 2, generic = 3 };

struct NPCValues {
    IH_RECORD(NPCValues)
    static void Describe(ih::TypeBuilder<NPCValues>& t) { t.Field("maxHealth", &NPCValues::maxHealth); }
    float maxHealth = 100;  // scene data
};

class NPCEnemyValues : public ih::Asset {
    IH_OBJECT(NPCEnemyValues, ih::Asset)
public:
    static void Describe(ih::TypeBuilder<NPCEnemyValues>& t) {
        t.Field("moveSpeed", &NPCEnemyValues::moveSpeed)
            .Field("stoppigDistance", &NPCEnemyValues::stoppigDistance)
            .Field("distanceToAttack", &NPCEnemyValues::distanceToAttack)
            .Field("distanceTolookAt", &NPCEnemyValues::distanceTolookAt)
            .Field("tagToDetect", &NPCEnemyValues::tagToDetect)
            .Field("normalStopDistance", &NPCEnemyValues::normalStopDistance);
    }
    float moveSpeed = 3.5f;       // not consulted: the agent's speed counts
    float stoppigDistance = 10;   // not consulted
    float distanceToAttack = 25;  // the NPC starts firing the first time the player is this near
    float distanceTolookAt = 30;  // not consulted
    std::string tagToDetect = "Player";  // a shot hitting a collider with this tag does damage
    float normalStopDistance = 0;        // a waypoint this near counts as reached
};

struct NPCHumanoidValues {
    IH_RECORD(NPCHumanoidValues)
    static void Describe(ih::TypeBuilder<NPCHumanoidValues>& t) {
        t.Field("walkAnim", &NPCHumanoidValues::walkAnim)
            .Field("shootAnimation", &NPCHumanoidValues::shootAnimation)
            .Field("idleAnimatiom", &NPCHumanoidValues::idleAnimatiom)
            .Field("onHit", &NPCHumanoidValues::onHit);
    }
    // Boolean parameters of the animation state machine, and the state played on a hit.
    std::string walkAnim = "walk", shootAnimation = "shoot", idleAnimatiom = "idle", onHit = "Hit";
};

}  // namespace ironhawk::NPC
