#pragma once
// The patrol guard's tuning, a data asset shared by many guards.
#include <string>

#include "engine/core/asset.h"

namespace ironhawk {

class HEnemyValues : public ih::Asset {
    IH_OBJECT(HEnemyValues, ih::Asset)
public:
    static void Describe(ih::TypeBuilder<HEnemyValues>& t) {
        t.Field("idleAnimation", &HEnemyValues::idleAnimation)
            .Field("walkAnimation", &HEnemyValues::walkAnimation)
            .Field("hitAnimation", &HEnemyValues::hitAnimation)
            .Field("deathAnimation", &HEnemyValues::deathAnimation)
            .Field("shootAnimation", &HEnemyValues::shootAnimation)
            .Field("tagToDetect", &HEnemyValues::tagToDetect)
            .Field("attackDistance", &HEnemyValues::attackDistance)
            .Field("normalmoveSpeed", &HEnemyValues::normalmoveSpeed)
            .Field("onHitMoveSpeed", &HEnemyValues::onHitMoveSpeed)
            .Field("timeToChangePosition", &HEnemyValues::timeToChangePosition)
            .Field("distanceToLostOnALert", &HEnemyValues::distanceToLostOnALert)
            .Field("normalStopWay", &HEnemyValues::normalStopWay);
    }
    // Animation parameters: booleans for standing, walking and firing, triggers for a hit and death.
    std::string idleAnimation = "idle";
    std::string walkAnimation = "walk";
    std::string hitAnimation = "shoot";
    std::string deathAnimation = "dead";
    std::string shootAnimation = "shoot";
    std::string tagToDetect = "Player";  // a hit collider with this tag is the player
    float attackDistance = 20;           // fires (and a patrol guard becomes alert) within it
    float normalmoveSpeed = 1;           // not consulted
    float onHitMoveSpeed = 3;            // not consulted
    float timeToChangePosition = 0;      // seconds of firing before a patrol guard may stop
    float distanceToLostOnALert = 40;    // an alert patrol guard gives up beyond it
    float normalStopWay = 0;             // a waypoint this close counts as reached
};

}  // namespace ironhawk
