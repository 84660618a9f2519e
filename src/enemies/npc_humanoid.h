#pragma once
// The armed city person with an animation state machine: checks every second, patrols its
// waypoints, starts firing the first time the player comes within attack distance (a line
// cast each second from rayOrign, "TakeDamage" 10 to a hit player) and reacts to hits for 1 s.
#include "engine/anim/animator.h"
#include "engine/physics/scene_queries.h"
#include "enemies/npc_enemy.h"

namespace ironhawk::NPC {

class NPCHumanoid : public NPCEnemy {
    IH_OBJECT(NPCHumanoid, NPCEnemy)
public:
    static void Describe(ih::TypeBuilder<NPCHumanoid>& t);

    ih::Ref<ih::Animator> anim;
    NPCHumanoidValues humanoidValues;
    ih::RaycastHit hit;  // the last shot's

    void OnStart() override;
    void Decision() {}

    void Checking();
    void DicisionOnDistance(float dis);
    void ManageIndex();
    void CheckingMovement();
    void Attack();
    void Shooting();
    void MuzzleFlash();
    void HittedAction();

    void Move(ih::Entity* target) override;
    void MoveComplete() override;
    void TakeDamage(int32_t damage) override;
    void OnHit() override;

private:
    void SetAnimBool(const std::string& name, bool on);
};

}  // namespace ironhawk::NPC
