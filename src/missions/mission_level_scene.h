#pragma once
// A level of the session's scenario list that plays a mission of the director instead of a
// scenario: switched on by the session manager like any scenario, it starts the director's
// mission of its type (a random one when the type is empty); the mission's end comes back
// here, records level progress, tells the session manager and switches the level off.
#include <string>

#include "missions/custom_scene_mangement.h"

namespace ironhawk {

class MissionLevelScene : public CustomSceneMangement {
    IH_OBJECT(MissionLevelScene, CustomSceneMangement)
public:
    static void Describe(ih::TypeBuilder<MissionLevelScene>& t);

    std::string missionType;  // "Enemies", "Chase", "MissionReach", "MissionCapture" or empty

    void OnEnable() override;
    void MissionComplete() override;
};

}  // namespace ironhawk
