#pragma once
// The mech scenario: switched on, it shows its objective and wakes its mechs and anti-aircraft
// models (placed below it in the scene), and each frame hands every one still standing the
// player form in play as its target. It is won when all of them are down: it completes and
// switches itself off.
#include <string>
#include <vector>

#include "enemies/mech_enemy_ai.h"
#include "missions/custom_scene_mangement.h"

namespace ironhawk {

class MechScene : public CustomSceneMangement {
    IH_OBJECT(MechScene, CustomSceneMangement)
public:
    static void Describe(ih::TypeBuilder<MechScene>& t);

    std::vector<ih::Ref<MechEnemyAi>> mechs;
    std::string missionStatement;
    std::string missionEnd;
    int32_t remaining = 0;  // runtime: models still standing

    void MissionComplete() override;

    void OnEnable() override;
    void OnFrame() override;

private:
    bool done_ = false;
};

}  // namespace ironhawk
