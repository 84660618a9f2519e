#pragma once
// The soldier that the mission stages copy from their templates and place at spawn positions.
// Its target is the player form in play. Every second it looks for it along a line from its
// head; each frame it walks to it while it is farther than its attack distance (but within
// its detection distance) or out of sight, stands and fires the shooting cycle when close and
// in sight, now and then runs to a random reachable point of the navigation mesh nearby, and
// faces where it is going. Once hit with ifFollowOnHit set it follows the player for good.
// It drives its animation state machine through "idle", "walk", "shoot" and "dead", holds its
// gun by hand goals in the IK pass, and shows a health label and bar over its head.
#include "enemies/enemy.h"
#include "engine/core/content.h"

namespace ironhawk {

class HumanoidAi : public Enemy {
    IH_OBJECT(HumanoidAi, Enemy)
public:
    static void Describe(ih::TypeBuilder<HumanoidAi>& t);

    std::string animatorStae;  // "walk", "shoot" or "idle"
    bool useIK = false;
    bool useLeftIk = false, userightIk = false;
    ih::Ref<ih::Entity> leftHandIk, rightHandIk;  // hand goals
    ih::RaycastHit hit;          // the sight cast
    bool detect = false;         // the last sight cast hit an object tagged tagToDetect
    bool ifFollowOnHit = false;  // once hit, follow the target for good
    bool hitted = false;
    bool isHitted = false;
    ih::Ref<ih::Entity> pointer;  // marker for soldiers placed on roofs
    bool isMale = true;           // scene data
    ih::TemplateRef bloodParticle;
    ih::Ref<ih::Entity> bloodParticlePosition;
    bool hasNewTarget = false;  // running to randomPoint
    float nextTargetTime = 0;   // +1 per attacking frame
    ih::Vec3 randomPoint{0.0f};
    ih::Ref<ih::Entity> rayPoint;  // scene data
    float timeToGetTarget = 0;     // nextTargetTime at which it repositions
    bool isGetTarget = false;      // repositioning on

    void OnStart() override;
    void OnFrame() override;
    void OnIK() override;

    // Also the named message "TakeDamage" with a 32-bit int.
    void TakeDamage(int32_t d);
    void Move(ih::NavMeshAgent* a, ih::Entity* to) override;
    void Move(ih::NavMeshAgent* a, const ih::Vec3& point) override;
    void Stop(ih::NavMeshAgent* a) override;
    void Attack() override;
    void Dead() override;
    void ShowHealth();
    void HideHealth();
    void CheckRaycastHit();
    void Check();
    // A reachable mesh point near the soldier; x is +infinity when there is none.
    ih::Vec3 RandomNavmeshPoint();
    bool MovementCheck(float dis) const;
    bool AttackCheck(float dis) const;
    bool LookCheck() const { return !isDead && target; }
    static float ClampAngle(float angle, float min, float max);

protected:
    void Revive() override;

private:
    void SetParams(bool idle, bool walk, bool shoot);
};

}  // namespace ironhawk
