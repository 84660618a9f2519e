#pragma once
// The hover eagle's level: switched on, it hands the player the hover eagle (the form in play
// and its controls go off, the eagle takes over at the level's start) and shows the eagle's
// controls and camera. The anti-aircraft guns on the roofs wake with the eagle as their target;
// the level is won once every gun and armed prop is down and the eagle has parked on the pad.
#include <string>
#include <vector>

#include "enemies/mech_enemy_ai.h"
#include "missions/custom_scene_mangement.h"
#include "missions/destructable_items.h"

namespace ironhawk {

class parkdistance;

class HoverEagleScene : public CustomSceneMangement {
    IH_OBJECT(HoverEagleScene, CustomSceneMangement)
public:
    static void Describe(ih::TypeBuilder<HoverEagleScene>& t);

    ih::Ref<ih::Entity> hoverEagle;  // a HelicopterController with its landing check
    ih::Ref<ih::Entity> start;       // where the eagle stands when the level begins
    std::vector<ih::Ref<ih::Entity>> hoverStuff;  // shown with the eagle: its controls, its camera
    std::vector<ih::Ref<ih::Entity>> hidden;      // hidden meanwhile: the other forms' switches
    std::vector<ih::Ref<MechEnemyAi>> guns;
    std::vector<ih::Ref<DestructableItems>> targets;
    ih::Ref<ih::Entity> pad;  // its minimap marker shows once the targets are down
    std::string missionStatement;
    std::string parkStatement;  // the objective once the targets are down
    std::string missionEnd;
    int32_t remaining = 0;  // runtime: guns and props still standing

    void MissionComplete() override;

    void OnEnable() override;
    void OnFrame() override;

private:
    parkdistance* Landing() const;
    bool done_ = false;
    bool cleared_ = false;
};

}  // namespace ironhawk
